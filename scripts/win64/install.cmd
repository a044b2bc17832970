@echo off
rem Installs the 64-bit plug-in from the folder this script is in: Edgeform.dll as
rem Edgeform.dll and Edgeform Mono.dll (the same module; the name selects one-channel
rem operation) into the VST folder, VST_DIR when it is set, else "VST2" in the 64-bit
rem Common Files folder; Edgeform.clap into CLAP_DIR, else "CLAP" in the 64-bit Common
rem Files folder, where CLAP hosts look; the VST3 module as the bundle Edgeform.vst3
rem (Contents\x86_64-win\Edgeform.vst3) into VST3_DIR, else "VST3" in the 64-bit Common
rem Files folder, replacing a bundle already there; then the factory presets of the Presets folder
rem beside it into the folder the plug-in looks in by default (EDGEFORM_PRESETS_DIR
rem overrides it), keeping their folders. A preset already there is left as it is, so a
rem user's edit of a factory preset survives a reinstall. The same presets as VST3 preset
rem files (the VST3 Presets folder beside it, <vendor>\<plug-in name>\<Folder>) go likewise
rem into VST3_PRESETS_DIR, else "VST3 Presets" in the user's Documents folder, where VST3
rem hosts look for a plug-in's presets.
rem The 64-bit folders are named by ProgramW6432 and CommonProgramW6432, which 64-bit
rem Windows gives 32-bit and 64-bit programs alike: the script installs the same way from
rem either command interpreter. Without them this is 32-bit Windows, which cannot load the
rem plug-in.
setlocal EnableExtensions
set "here=%~dp0"
if not defined ProgramW6432 goto not64
if not defined CommonProgramW6432 goto not64
if not defined VST_DIR set "VST_DIR=%CommonProgramW6432%\VST2"
if not defined CLAP_DIR set "CLAP_DIR=%CommonProgramW6432%\CLAP"
if not defined VST3_DIR set "VST3_DIR=%CommonProgramW6432%\VST3"
if not defined EDGEFORM_PRESETS_DIR set "EDGEFORM_PRESETS_DIR=%ProgramW6432%\Tamrel\Corvel Plugins\Presets\Native\Corvel Edgeform"
if defined VST3_PRESETS_DIR goto have_vst3_presets_dir
rem The Documents folder the shell names (it may have been moved), else the profile's.
set "documents=%USERPROFILE%\Documents"
for /f "tokens=1,2,*" %%A in ('reg query "HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders" /v Personal 2^>nul') do (
  if /i "%%A"=="Personal" if not "%%C"=="" set "documents=%%C"
)
set "VST3_PRESETS_DIR=%documents%\VST3 Presets"
:have_vst3_presets_dir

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
if not exist "%CLAP_DIR%\" mkdir "%CLAP_DIR%"
if not exist "%CLAP_DIR%\" goto failed
copy /Y "%here%Edgeform.clap" "%CLAP_DIR%\Edgeform.clap" >nul
if errorlevel 1 goto failed
echo installed: %CLAP_DIR%\Edgeform.clap
rem The bundle is replaced as a whole: a file left from an older bundle would be read too.
set "bundle=%VST3_DIR%\Edgeform.vst3"
if exist "%bundle%\" rmdir /s /q "%bundle%"
if not exist "%bundle%\Contents\x86_64-win\" mkdir "%bundle%\Contents\x86_64-win"
if not exist "%bundle%\Contents\x86_64-win\" goto failed
copy /Y "%here%Edgeform.vst3" "%bundle%\Contents\x86_64-win\Edgeform.vst3" >nul
if errorlevel 1 goto failed
echo installed: %bundle%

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

set /a installed=0
set /a kept=0
if not exist "%here%VST3 Presets\" goto failed
pushd "%here%VST3 Presets"
for /d %%V in (*) do (
  pushd "%%V"
  for /d %%C in (*) do (
    pushd "%%C"
    for /d %%F in (*) do (
      pushd "%%F"
      for %%P in (*.vstpreset) do (
        call :vst3preset "%%V\%%C\%%F" "%%P" "%%~fP"
        if errorlevel 1 goto failed
      )
      popd
    )
    popd
  )
  popd
)
popd
echo installed: %installed% VST3 presets into %VST3_PRESETS_DIR% (%kept% already there, kept)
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

:vst3preset
if exist "%VST3_PRESETS_DIR%\%~1\%~2" (
  set /a kept+=1
  exit /b 0
)
if not exist "%VST3_PRESETS_DIR%\%~1\" mkdir "%VST3_PRESETS_DIR%\%~1"
if not exist "%VST3_PRESETS_DIR%\%~1\" exit /b 1
copy /Y "%~3" "%VST3_PRESETS_DIR%\%~1\%~2" >nul
if not exist "%VST3_PRESETS_DIR%\%~1\%~2" exit /b 1
set /a installed+=1
exit /b 0

:not64
echo install.cmd: this is the 64-bit plug-in, for 64-bit Windows and 64-bit hosts; install the 32-bit package on 32-bit Windows 1>&2
exit /b 1

:failed
echo install.cmd: the installation did not complete 1>&2
exit /b 1
