; The Windows installers of Edgeform, one script for both builds (scripts/package.sh):
;
;   makensis -DVERSION=1.3.1 -DARCH=win64 -DFILES=<folder> -DOUTFILE=<setup.exe> edgeform.nsi
;
; FILES is the Windows package folder of the build (what install.cmd installs from):
; Edgeform.dll, for x64 also Edgeform.clap, Edgeform.vst3 and the VST3 preset files
; (VST3 Presets\<vendor>\<class>\<Folder>\<Name>.vstpreset), and Presets\<Folder>\<Name>.kpt.
;
; Pages: the components, the VST2 folder (shown when VST2 is chosen; it defaults to
; install.cmd's folder and the last install's choice is remembered), the progress, and a last
; page that lists where each file went. CLAP and VST3 go where their standards say, into the
; 64-bit Common Files folder however the installer is started; the x64 installer refuses
; 32-bit Windows. The presets go into the plug-in's default presets folder, keeping a file
; already there; with VST3 also chosen (x64), the presets component also puts the VST3
; preset files into the installing user's Documents\VST3 Presets, keeping a file already there.
;
; Silent install (for scripts): Setup.exe /S [/VST2DIR=<folder>] [/COMPONENTS=vst2,clap,vst3,presets]
; (/D=<folder> as the last switch names the VST2 folder too). The uninstaller (in Add/Remove
; Programs; Uninstall.exe /S for a silent one) removes the modules and bundles it installed and
; keeps the presets (.kpt and VST3) and the plug-in's settings.

Unicode true
SetCompressor /SOLID lzma
SetDateSave on
ManifestDPIAware true
RequestExecutionLevel admin

!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh
!include FileFunc.nsh
!include Sections.nsh
!include nsDialogs.nsh
!include WinMessages.nsh

!ifndef VERSION
  !error "define VERSION, ARCH (win64 or win32), FILES and OUTFILE"
!endif
!ifndef ARCH
  !error "define VERSION, ARCH (win64 or win32), FILES and OUTFILE"
!endif
!ifndef FILES
  !error "define VERSION, ARCH (win64 or win32), FILES and OUTFILE"
!endif
!ifndef OUTFILE
  !error "define VERSION, ARCH (win64 or win32), FILES and OUTFILE"
!endif

!define PUBLISHER "Kelt Plugins"
!define PRESETS_BELOW "Tamrel\Corvel Plugins\Presets\Native\Corvel Edgeform"
; The VST3 preset folders of the two classes, below the user's "VST3 Presets".
!define VENDOR_FOLDER "Kelt Corvel"
!define STEREO_CLASS "Corvel Edgeform Native"
!define MONO_CLASS "Corvel Edgeform Native Mono"
; The installer's own memory (the VST2 folder of the last install), kept after an uninstall.
!define MEMORY_KEY "Software\Kelt Plugins\Edgeform Installer"
!if "${ARCH}" == "win64"
  !define BITS "x64"
  !define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Edgeform"
!else if "${ARCH}" == "win32"
  !define BITS "32-bit"
  !define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Edgeform (32-bit)"
!else
  !error "ARCH is win64 or win32"
!endif

Name "Edgeform ${VERSION} (${BITS})"
OutFile "${OUTFILE}"
BrandingText "Edgeform ${VERSION}"
ShowInstDetails show
ShowUninstDetails show
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Edgeform"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "Edgeform ${VERSION} (${BITS}) installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

Var CommonFolder   ; Common Files of the modules' bitness
Var ProgramFolder  ; Program Files of the modules' bitness
Var AppFolder      ; the uninstaller and its list of installed files
Var PresetsFolder
Var Report         ; the last page's text
Var ListFile       ; handle of the list of installed files

!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!if "${ARCH}" == "win64"
  !define MUI_COMPONENTSPAGE_TEXT_TOP "Choose the plug-in formats to install. CLAP and VST3 go into the folders every host searches; the VST2 folder is chosen next."
!else
  !define MUI_COMPONENTSPAGE_TEXT_TOP "Choose what to install for your 32-bit hosts; the VST2 folder is chosen next."
!endif
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_HEADER_TEXT "VST2 Folder"
!define MUI_PAGE_HEADER_SUBTEXT "Choose the folder your host loads VST2 plug-ins from."
!define MUI_DIRECTORYPAGE_TEXT_TOP "Edgeform.dll and Edgeform Mono.dll (the one-channel effect) go into this folder. Pick the folder your host scans for VST2 plug-ins; the next install offers the same folder again."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "VST2 folder"
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipFolderWithoutVst2
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
Page custom ReportPage
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Removes what a list of installed files names (F: a file, D: a bundle folder): the
; uninstaller's work, and an install's first step, so that a module left in a VST2 folder
; chosen before does not stay behind.
!macro RemoveListed LIST
  ClearErrors
  FileOpen $0 "${LIST}" r
  ${IfNot} ${Errors}
    ${Do}
      ClearErrors
      FileReadUTF16LE $0 $1
      ${If} ${Errors}
        ${ExitDo}
      ${EndIf}
      ; The line without its line end.
      ${Do}
        StrCpy $2 $1 1 -1
        ${If} $2 == "$\r"
        ${OrIf} $2 == "$\n"
          StrCpy $1 $1 -1
        ${Else}
          ${ExitDo}
        ${EndIf}
      ${Loop}
      StrCpy $2 $1 2
      StrCpy $3 $1 "" 2
      ${If} $2 == "F "
        Delete "$3"
        DetailPrint "Removed $3"
      ${ElseIf} $2 == "D "
        RMDir /r "$3"
        DetailPrint "Removed $3"
      ${EndIf}
    ${Loop}
    FileClose $0
  ${EndIf}
!macroend

; Notes one installed file or folder: on the last page, and (unless it is a preset) in the
; uninstaller's list. Kind is F for a file, D for a bundle folder.
!macro Installed KIND PATH LABEL
  StrCpy $Report "$Report${LABEL}:$\r$\n    ${PATH}$\r$\n"
  FileWriteUTF16LE $ListFile "${KIND} ${PATH}$\r$\n"
!macroend

Section "-Begin"
  SetShellVarContext all
  !insertmacro RemoveListed "$AppFolder\installed-files.txt"
  CreateDirectory "$AppFolder"
  FileOpen $ListFile "$AppFolder\installed-files.txt" w
  StrCpy $Report ""
SectionEnd

Section "VST2 plug-in (Edgeform.dll)" SecVst2
  SetOverwrite on
  SetOutPath "$INSTDIR"
  File "${FILES}\Edgeform.dll"
  File "/oname=Edgeform Mono.dll" "${FILES}\Edgeform.dll"
  !insertmacro Installed F "$INSTDIR\Edgeform.dll" "VST2, stereo"
  !insertmacro Installed F "$INSTDIR\Edgeform Mono.dll" "VST2, mono"
  WriteRegStr HKLM "${MEMORY_KEY}" "VST2Folder" "$INSTDIR"
SectionEnd

!if "${ARCH}" == "win64"
Section "CLAP plug-in (Edgeform.clap)" SecClap
  SetOverwrite on
  SetOutPath "$CommonFolder\CLAP"
  File "${FILES}\Edgeform.clap"
  !insertmacro Installed F "$CommonFolder\CLAP\Edgeform.clap" "CLAP"
SectionEnd

Section "VST3 plug-in (Edgeform.vst3)" SecVst3
  SetOverwrite on
  ; The bundle is replaced as a whole: a file left from an older bundle would be read too.
  RMDir /r "$CommonFolder\VST3\Edgeform.vst3"
  SetOutPath "$CommonFolder\VST3\Edgeform.vst3\Contents\x86_64-win"
  File "${FILES}\Edgeform.vst3"
  !insertmacro Installed D "$CommonFolder\VST3\Edgeform.vst3" "VST3"
SectionEnd
!endif

Section "Factory presets" SecPresets
  ; A preset already there stays as it is, so a user's edit of a factory preset survives.
  SetOverwrite off
  SetOutPath "$PresetsFolder"
  File /r "${FILES}\Presets\*.kpt"
  SetOverwrite on
  StrCpy $Report "$ReportFactory presets (files already there kept):$\r$\n    $PresetsFolder$\r$\n"
!if "${ARCH}" == "win64"
  ; With the VST3 module, the same presets as VST3 preset files, for the hosts' own preset
  ; browsers: into the installing user's VST3 preset folder, where hosts look for a
  ; plug-in's presets by vendor and plug-in name. Kept on an uninstall, like the presets above.
  ${If} ${SectionIsSelected} ${SecVst3}
    SetShellVarContext current
    StrCpy $0 "$DOCUMENTS\VST3 Presets"
    SetShellVarContext all
    SetOverwrite off
    SetOutPath "$0"
    File /r "${FILES}\VST3 Presets\*.vstpreset"
    SetOverwrite on
    StrCpy $Report "$ReportVST3 presets, stereo and mono (files already there kept):$\r$\n    $0\${VENDOR_FOLDER}\${STEREO_CLASS}$\r$\n    $0\${VENDOR_FOLDER}\${MONO_CLASS}$\r$\n"
  ${EndIf}
!endif
SectionEnd

Section "-End"
  SetOutPath "$AppFolder"
  WriteUninstaller "$AppFolder\Uninstall.exe"
  FileClose $ListFile
  StrCpy $Report "$ReportUninstaller (Add/Remove Programs: Edgeform ${VERSION} (${BITS})):$\r$\n    $AppFolder\Uninstall.exe$\r$\n"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Edgeform ${VERSION} (${BITS})"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$AppFolder"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$AppFolder\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$AppFolder\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; Also a copy of the last page beside the uninstaller.
  FileOpen $0 "$AppFolder\installed.txt" w
  FileWriteUTF16LE /BOM $0 "$Report"
  FileClose $0
SectionEnd

; $R9 holds ",<list>,"; selects section $R7 when ",$R8," is in it, else unselects it.
Function ChooseSection
  StrLen $R6 ",$R8,"
  StrCpy $R5 0
  loop:
    StrCpy $R4 $R9 $R6 $R5
    StrCmp $R4 "" absent
    StrCmp $R4 ",$R8," present  ; StrCmp ignores case
    IntOp $R5 $R5 + 1
    Goto loop
  present:
    !insertmacro SelectSection $R7
    Return
  absent:
    !insertmacro UnselectSection $R7
FunctionEnd

; $R0 without its quotes: a switch whose value has spaces arrives quoted whole
; ("/VST2DIR=D:\My Plugins") or in part (/VST2DIR="D:\My Plugins"), and no Windows path holds
; a quote. A value ends where the next switch starts (" /").
Function StripQuotes
  StrCpy $R1 ""
  StrCpy $R2 0
  loop:
    StrCpy $R3 $R0 1 $R2
    StrCmp $R3 "" done
    IntOp $R2 $R2 + 1
    StrCmp $R3 '"' loop
    StrCpy $R1 "$R1$R3"
    Goto loop
  done:
  StrCpy $R0 $R1
FunctionEnd

Function .onInit
  SetShellVarContext all
!if "${ARCH}" == "win64"
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "This installer is for 64-bit Windows. On 32-bit Windows, install Edgeform-${VERSION}-win32-setup.exe." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  StrCpy $CommonFolder "$COMMONFILES64"
  StrCpy $ProgramFolder "$PROGRAMFILES64"
  StrCpy $0 "$COMMONFILES64\VST2"
!else
  StrCpy $CommonFolder "$COMMONFILES32"
  StrCpy $ProgramFolder "$PROGRAMFILES32"
  StrCpy $0 "$PROGRAMFILES32\VSTPlugins"
!endif
  StrCpy $AppFolder "$ProgramFolder\Kelt Plugins\Edgeform"
  StrCpy $PresetsFolder "$ProgramFolder\${PRESETS_BELOW}"
  ; The VST2 folder: /D=, else /VST2DIR=, else the last install's, else install.cmd's.
  ${If} $INSTDIR == ""
    ReadRegStr $1 HKLM "${MEMORY_KEY}" "VST2Folder"
    ${If} $1 != ""
      StrCpy $0 $1
    ${EndIf}
    StrCpy $INSTDIR $0
  ${EndIf}
  ${GetParameters} $R0
  Call StripQuotes
  ClearErrors
  ${GetOptions} $R0 "/VST2DIR=" $R1
  ${IfNot} ${Errors}
  ${AndIf} $R1 != ""
    StrCpy $INSTDIR $R1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/COMPONENTS=" $R1
  ${IfNot} ${Errors}
    StrCpy $R9 ",$R1,"
    StrCpy $R8 "vst2"
    StrCpy $R7 ${SecVst2}
    Call ChooseSection
!if "${ARCH}" == "win64"
    StrCpy $R8 "clap"
    StrCpy $R7 ${SecClap}
    Call ChooseSection
    StrCpy $R8 "vst3"
    StrCpy $R7 ${SecVst3}
    Call ChooseSection
!endif
    StrCpy $R8 "presets"
    StrCpy $R7 ${SecPresets}
    Call ChooseSection
  ${EndIf}
FunctionEnd

Function SkipFolderWithoutVst2
  ${IfNot} ${SectionIsSelected} ${SecVst2}
    Abort
  ${EndIf}
FunctionEnd

Function ReportPage
  !insertmacro MUI_HEADER_TEXT "Installed" "Edgeform ${VERSION} (${BITS}) is installed. Each file went here:"
  nsDialogs::Create 1018
  Pop $0
  ${If} $0 == error
    Abort
  ${EndIf}
  nsDialogs::CreateControl EDIT "${DEFAULT_STYLES}|${WS_TABSTOP}|${WS_VSCROLL}|${ES_MULTILINE}|${ES_READONLY}|${ES_AUTOVSCROLL}" "${WS_EX_CLIENTEDGE}" 0 0 100% 100% "$Report"
  Pop $1
  ; Nothing to go back to; the one way on is to close.
  GetDlgItem $2 $HWNDPARENT 3
  EnableWindow $2 0
  GetDlgItem $2 $HWNDPARENT 2
  EnableWindow $2 0
  GetDlgItem $2 $HWNDPARENT 1
  SendMessage $2 ${WM_SETTEXT} 0 "STR:&Close"
  nsDialogs::Show
FunctionEnd

Function un.onInit
  SetShellVarContext all
!if "${ARCH}" == "win64"
  SetRegView 64
!endif
FunctionEnd

; Removes what the installer listed, then its own files and entry. The presets folder and
; the plug-in's settings are left as they are.
Section "Uninstall"
  !insertmacro RemoveListed "$INSTDIR\installed-files.txt"
  Delete "$INSTDIR\installed-files.txt"
  Delete "$INSTDIR\installed.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$INSTDIR\.."
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
