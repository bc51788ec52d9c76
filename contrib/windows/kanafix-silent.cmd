@echo off
rem Revises the installed Torivane fonts without questions, for software-
rem distribution tools: put it beside kanafix-tool.exe and run it as
rem Administrator (further arguments go to kanafix-tool.exe revise).
rem Its exit code says what the run did, in the terms those tools use. It is
rem decided from the tool's JSON result, not from the tool's exit code:
rem   3010  a font was revised or is queued for the restart (also when some
rem         candidates or folders could not be read, or some fonts changed
rem         after the search): success, restart required
rem   0     nothing was left to do: every font found is revised already, or
rem         none was found: success
rem   other the tool's own exit code: a font failed, a revision file of the
rem         signed host folder was not as signed, or the run was refused
rem         (or stopped) before it revised any font
rem The JSON result stays in %TEMP%\kanafix-silent.json for the record.
setlocal EnableExtensions DisableDelayedExpansion
set "json=%TEMP%\kanafix-silent.json"
"%~dp0kanafix-tool.exe" revise --yes --quiet --json %* >"%json%"
set code=%ERRORLEVEL%

rem From the JSON result: its counts; whether a signed folder's file was
rem refused; whether a font was left untouched for another reason than
rem being revised already.
set "result="
set "found=null"
set "revised=null"
set "failed=null"
set "pendingRestart=null"
set "host_problem="
set "left="
for /f "usebackq delims=" %%l in ("%json%") do (
  set "line=%%l"
  call :read_line
)
rem No result, or no search made: the run was refused.
if not defined result goto failed
if "%found%"=="null" goto failed
if not "%failed%"=="0" goto failed
if defined host_problem goto failed
if not "%revised%"=="0" if not "%revised%"=="null" exit /b 3010
if not "%pendingRestart%"=="0" if not "%pendingRestart%"=="null" exit /b 3010
if defined left goto failed
exit /b 0

:failed
if "%code%"=="0" exit /b 1
exit /b %code%

rem One line of the JSON result, in %line%.
:read_line
setlocal EnableDelayedExpansion
set "rest=!line:*"result": {=!"
if "!rest!"=="!line!" goto other_line
call :field found
call :field revised
call :field failed
call :field pendingRestart
endlocal & set "result=1" & set "found=%found%" & set "revised=%revised%" & set "failed=%failed%" & set "pendingRestart=%pendingRestart%"
exit /b
:other_line
set "rest=!line:*"hostProblems": =!"
if "!rest!"=="[" (
  endlocal
  set "host_problem=1"
  exit /b
)
set "rest=!line:"status": "untouched"=!"
if "!rest!"=="!line!" set "rest=!line:"status": "skipped"=!"
if not "!rest!"=="!line!" (
  endlocal
  set "left=1"
  exit /b
)
endlocal
exit /b

rem The number after "NAME": in %rest% (the result line), into %NAME%;
rem "null" when there is none.
:field
set "tail=!rest:*"%~1": =!"
set "%~1=null"
if not "!tail!"=="!rest!" for /f "delims=,} " %%v in ("!tail!") do set "%~1=%%v"
exit /b
