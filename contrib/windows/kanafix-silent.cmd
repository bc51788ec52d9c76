@echo off
rem Revises the installed Torivane fonts without questions, for software-
rem distribution tools: put it beside kanafix-tool.exe and run it as
rem Administrator (further arguments go to kanafix-tool.exe revise).
rem Its exit code tells the tool's result in the terms those tools use:
rem   3010  fonts were revised (or queued for the restart): success, restart required
rem   0     no font left to revise: success, nothing to do
rem   other the tool's own code: failure (23 too: a signed host folder lacks a
rem         listed revision file, or one is not as listed, even when other
rem         fonts were revised; 24 too: some fonts failed and were left as
rem         they were, the others were revised)
setlocal
"%~dp0kanafix-tool.exe" revise --yes --quiet %*
set code=%ERRORLEVEL%
if "%code%"=="0" exit /b 3010
if "%code%"=="14" exit /b 0
exit /b %code%
