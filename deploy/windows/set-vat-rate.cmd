@echo off
rem Sets the VAT rate of this machine's Veltrane: as a Group Policy computer startup
rem script (Script Parameters: the rate, and the folder where it is not the usual one), a
rem scheduled task or by hand. vat-rate.exe sits beside this file.
rem   set-vat-rate.cmd RATE [FOLDER]
rem Appends vat-rate's JSON report, one line a run, to %ProgramData%\vat-rate.log (or to
rem VAT_RATE_LOG). The exit status is vat-rate's: 0 the file holds the rate (changed or
rem not), 1 it read back different, 2 no settings file, 3 the write failed, 64 usage.
setlocal
set "RATE=%~1"
set "FOLDER=%~2"
if not defined FOLDER set "FOLDER=C:\Program Files (x86)\Veltrane Suite\"
if not defined VAT_RATE_LOG set "VAT_RATE_LOG=%ProgramData%\vat-rate.log"
"%~dp0vat-rate.exe" set --json -- "%RATE%" "%FOLDER%" >>"%VAT_RATE_LOG%" 2>nul
exit /b %ERRORLEVEL%
