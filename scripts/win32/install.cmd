@echo off
rem Installs the plug-in from the folder this script is in: Edgeform.dll as Edgeform.dll
rem and Edgeform Mono.dll (the same module; the name selects one-channel operation) into
rem the VST folder, VST_DIR when it is set, else "VSTPlugins" in the 32-bit Program Files
rem folder; then the factory presets of the Presets folder beside it into the folder the
rem plug-in looks in by default (EDGEFORM_PRESETS_DIR overrides it), keeping their folders.
rem A preset already there is left as it is, so a user's edit of a factory preset survives
rem a reinstall. The 32-bit Program Files folder is the one Windows gives a 32-bit plug-in.
setlocal EnableExtensions
set "here=%~dp0"
if defined ProgramFiles(x86) (set "programs=%ProgramFiles(x86)%") else (set "programs=%ProgramFiles%")
if not defined VST_DIR set "VST_DIR=%programs%\VSTPlugins"
if not defined EDGEFORM_PRESETS_DIR set "EDGEFORM_PRESETS_DIR=%programs%\Tamrel\Corvel Plugins\Presets\Native\Corvel Edgeform"

rem Each step is checked by its result: the exit codes of mkdir and copy are not the same
rem on every version of the command interpreter.
if not exist "%VST_DIR%\" mkdir "%VST_DIR%"
if not exist "%VST_DIR%\" goto failed
copy /Y "%here%Edgeform.dll" "%VST_DIR%\Edgeform.dll" >nul
if errorlevel 1 goto failed
copy /Y "%here%Edgeform.dll" "%VST_DIR%\Edgeform Mono.dll" >nul
if errorlevel 1 goto failed
echo installed: %VST_DIR%\Edgeform.dll
echo installed: %VST_DIR%\Edgeform Mono.dll

set /a installed=0
set /a kept=0
rem The patterns are unquoted and relative: some command interpreters expand no quoted
rem pattern, and names with spaces are safe this way.
if not exist "%here%Presets\" goto failed
pushd "%here%Presets"
for /d %%F in (*) do (
  pushd "%%F"
  for %%P in (*.kpt) do (
    call :preset "%%F" "%%P" "%%~fP"
    if errorlevel 1 goto failed
  )
  popd
)
popd
echo installed: %installed% factory presets into %EDGEFORM_PRESETS_DIR% (%kept% already there, kept)
exit /b 0

:preset
if exist "%EDGEFORM_PRESETS_DIR%\%~1\%~2" (
  set /a kept+=1
  exit /b 0
)
if not exist "%EDGEFORM_PRESETS_DIR%\%~1\" mkdir "%EDGEFORM_PRESETS_DIR%\%~1"
if not exist "%EDGEFORM_PRESETS_DIR%\%~1\" exit /b 1
copy /Y "%~3" "%EDGEFORM_PRESETS_DIR%\%~1\%~2" >nul
if not exist "%EDGEFORM_PRESETS_DIR%\%~1\%~2" exit /b 1
set /a installed+=1
exit /b 0

:failed
echo install.cmd: the installation did not complete 1>&2
exit /b 1
