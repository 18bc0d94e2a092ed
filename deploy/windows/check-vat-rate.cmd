@echo off
rem Tells whether this machine's Veltrane holds the VAT rate, for a scheduled check or a
rem detection step. vat-rate.exe sits beside this file.
rem   check-vat-rate.cmd RATE [FOLDER]
rem Prints the rate found. Exit status: 0 the file holds RATE, 1 it holds another rate,
rem 2 no settings file, 4 the settings file cannot be read, 64 usage (no RATE given).
rem vat-rate compares the rate itself, as the file holds it: text that a batch file
rem compares has passed through the console's code page, where a rate with a euro sign
rem never matches.
setlocal
set "RATE=%~1"
set "FOLDER=%~2"
if not defined RATE (
    echo check-vat-rate.cmd: no RATE given. Usage: check-vat-rate.cmd RATE [FOLDER] 1>&2
    exit /b 64
)
if not defined FOLDER set "FOLDER=C:\Program Files (x86)\Veltrane Suite\"
"%~dp0vat-rate.exe" compare -- "%RATE%" "%FOLDER%"
exit /b %ERRORLEVEL%
