@echo off
rem Sets the VAT rate of this machine's Veltrane: as a Group Policy computer startup
rem script (Script Parameters: the rate, and the folder where it is not the usual one), a
rem scheduled task or by hand. vat-rate.exe sits beside this file.
rem   set-vat-rate.cmd RATE [FOLDER]
rem Appends vat-rate's JSON report, one line a run, to %ProgramData%\vat-rate.log (or to
rem VAT_RATE_LOG). The exit status is vat-rate's: 0 the file holds the rate (changed or
rem not), 1 it read back different, 2 no settings file, 3 the write failed, 4 the settings
rem file cannot be read, 64 usage (no RATE given: nothing is written, and the log says so);
rem or 73 where the log could not be appended to: that run is unrecorded, so put the log
rem right and run again (a run that finds the rate set changes nothing).
setlocal
set "RATE=%~1"
set "FOLDER=%~2"
if not defined FOLDER set "FOLDER=C:\Program Files (x86)\Veltrane Suite\"
if not defined VAT_RATE_LOG set "VAT_RATE_LOG=%ProgramData%\vat-rate.log"
rem An empty rate is a Script Parameters field left empty, never a rate meant.
if not defined RATE (
    echo set-vat-rate.cmd: no RATE given. Usage: set-vat-rate.cmd RATE [FOLDER] 1>&2
    >>"%VAT_RATE_LOG%" echo {"error":"set-vat-rate.cmd: no RATE given","exit_status":64}
    exit /b 64
)
rem vat-rate prints one JSON line a run, so a log that did not grow was not appended to;
rem the exit status cannot tell, since cmd gives 1 for a redirection that fails.
call :log_size BEFORE
"%~dp0vat-rate.exe" set --json -- "%RATE%" "%FOLDER%" >>"%VAT_RATE_LOG%" 2>nul
set "STATUS=%ERRORLEVEL%"
call :log_size AFTER
if "%AFTER%"=="%BEFORE%" (
    echo set-vat-rate.cmd: could not append to the log "%VAT_RATE_LOG%" 1>&2
    exit /b 73
)
exit /b %STATUS%

rem Sets the variable named %1 to the log's size in bytes, or to nothing where it is missing.
:log_size
set "%1="
for %%L in ("%VAT_RATE_LOG%") do if exist "%%~L" set "%1=%%~zL"
exit /b 0
