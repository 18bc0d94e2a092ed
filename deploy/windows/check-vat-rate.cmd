@echo off
rem Tells whether this machine's Veltrane holds the VAT rate, for a scheduled check or a
rem detection step. vat-rate.exe sits beside this file.
rem   check-vat-rate.cmd RATE [FOLDER]
rem Prints the rate found. Exit status: 0 the file holds RATE, 1 it holds another rate,
rem 2 no settings file, 64 usage.
setlocal
set "RATE=%~1"
set "FOLDER=%~2"
if not defined FOLDER set "FOLDER=C:\Program Files (x86)\Veltrane Suite\"
set "CURRENT_FILE=%TEMP%\vat-rate-current.txt"
"%~dp0vat-rate.exe" get "%FOLDER%" >"%CURRENT_FILE%"
if errorlevel 1 exit /b %ERRORLEVEL%
set "CURRENT="
set /p CURRENT=<"%CURRENT_FILE%"
type "%CURRENT_FILE%"
del "%CURRENT_FILE%"
if "%CURRENT%"=="%RATE%" exit /b 0
exit /b 1
