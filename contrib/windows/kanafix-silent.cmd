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
setlocal EnableExtensions
set "json=%TEMP%\kanafix-silent.json"
"%~dp0kanafix-tool.exe" revise --yes --quiet --json %* >"%json%"
set code=%ERRORLEVEL%

rem Each question is asked of the JSON result with find (a text with its
rem quotes doubled; errorlevel 0 when the text is there, 1 when not).
rem Inside the result's own texts (paths, reasons) a quote is escaped, so
rem these texts can only match the result's keys.
set find="%SystemRoot%\System32\find.exe"
rem No result, or no search made: the run was refused.
%find% """result"": {" "%json%" >nul 2>&1
if errorlevel 1 goto failed
%find% """found"": null," "%json%" >nul 2>&1
if not errorlevel 1 goto failed
rem A font failed, or a revision file of the signed host folder was not as signed.
%find% """failed"": 0," "%json%" >nul 2>&1
if errorlevel 1 goto failed
%find% """hostProblems"": [" "%json%" >nul 2>&1
if errorlevel 1 goto host_checked
%find% """hostProblems"": []," "%json%" >nul 2>&1
if errorlevel 1 goto failed
:host_checked
rem A font revised, or waiting for the restart.
%find% """revised"": 0," "%json%" >nul 2>&1
if errorlevel 1 exit /b 3010
%find% """pendingRestart"": 0," "%json%" >nul 2>&1
if errorlevel 1 exit /b 3010
rem A font found but not revised: skipped, or the run stopped before it.
%find% """status"": ""untouched""" "%json%" >nul 2>&1
if not errorlevel 1 goto failed
%find% """status"": ""skipped""" "%json%" >nul 2>&1
if not errorlevel 1 goto failed
exit /b 0

:failed
if "%code%"=="0" exit /b 1
exit /b %code%
