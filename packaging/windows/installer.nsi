; The pttprog installer for 64-bit Windows: Program Files\pttprog, the Start-menu entry 写码,
; pttprog-cli on the system PATH, and an uninstaller in the system's list of programs.
; Built by scripts/windows with: makensis -INPUTCHARSET UTF8 -DVERSION=... -DSOURCE=... -DPROGRAMS=... -DOUTFILE=...
; Silent: pttprog-setup-VERSION-x64.exe /S, and uninstall.exe /S.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
; A file that cannot be written stops the install: no Ignore, and silent runs end with status 2.
AllowSkipFiles off

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\pttprog"

Name "pttprog ${VERSION}"
Caption "pttprog ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\pttprog"
BrandingText "pttprog ${VERSION}"

!define MUI_ICON "${SOURCE}\packaging\windows\pttprog.ico"
!define MUI_UNICON "${SOURCE}\packaging\windows\pttprog.ico"
!insertmacro MUI_PAGE_LICENSE "${SOURCE}\LICENSE"
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipFolderPageOnUpgrade
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "pttprog"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "pttprog installer"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "GPL-3.0-or-later"

; The installer's own strings hold 1,023 characters, fewer than many a PATH: the PATH is changed
; by pttprog-path.exe (path_helper.cpp), which reads and writes it whole, appends the folder only
; when it is not there yet, and records what it appended; the uninstaller takes out only that.

; A previous installation's folder: an upgrade goes there, and only there.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
Var PreviousFolder
; The first of our programs that something holds open, or "".
Var HeldProgram

LangString AlreadyInstalled ${LANG_SIMPCHINESE} "pttprog 已安装在 $PreviousFolder。升级只装在原来的文件夹里；要换文件夹，请先卸载。"
LangString AlreadyInstalled ${LANG_ENGLISH} "pttprog is installed in $PreviousFolder. An upgrade goes into that folder; to use another one, uninstall it first."
LangString ProgramRunning ${LANG_SIMPCHINESE} "$HeldProgram 正在运行。请关闭 pttprog 的所有窗口和命令行，然后点“重试”。"
LangString ProgramRunning ${LANG_ENGLISH} "$HeldProgram is running. Close every pttprog window and command line, then click Retry."
LangString PathRefused ${LANG_SIMPCHINESE} "无法把 $INSTDIR 加入系统 PATH（注册表拒绝了更改）；PATH 保持原样。"
LangString PathRefused ${LANG_ENGLISH} "Could not add $INSTDIR to the system PATH (the registry refused the change); PATH is as it was."
LangString PathKept ${LANG_SIMPCHINESE} "无法从系统 PATH 中去掉 $INSTDIR；请手动去掉。"
LangString PathKept ${LANG_ENGLISH} "Could not take $INSTDIR out of the system PATH; take it out by hand."

Function .onInit
    ReadRegStr $PreviousFolder HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $PreviousFolder != ""
    ${AndIf} $INSTDIR != $PreviousFolder
        MessageBox MB_OK|MB_ICONSTOP "$(AlreadyInstalled)" /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
FunctionEnd

Function SkipFolderPageOnUpgrade
    ${If} $PreviousFolder != ""
        Abort
    ${EndIf}
FunctionEnd

!macro FIND_HELD FILE
    ${If} $HeldProgram == ""
    ${AndIf} ${FileExists} "$INSTDIR\${FILE}"
        ClearErrors
        FileOpen $0 "$INSTDIR\${FILE}" a
        ${If} ${Errors}
            StrCpy $HeldProgram "${FILE}"
        ${Else}
            FileClose $0
        ${EndIf}
    ${EndIf}
!macroend

; A running program cannot be replaced or removed: nothing is changed until all are closed, so
; old and new files never stand side by side. Silent runs end with status 2.
!macro WAIT_FOR_CLOSED_PROGRAMS UN
Function ${UN}WaitForClosedPrograms
    ${Do}
        StrCpy $HeldProgram ""
        !insertmacro FIND_HELD pttprog.exe
        !insertmacro FIND_HELD pttprog-cli.exe
        ${If} $HeldProgram == ""
            Return
        ${EndIf}
        DetailPrint "$(ProgramRunning)"
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(ProgramRunning)" /SD IDCANCEL IDRETRY +2
        Abort
    ${Loop}
FunctionEnd
!macroend
!insertmacro WAIT_FOR_CLOSED_PROGRAMS ""
!insertmacro WAIT_FOR_CLOSED_PROGRAMS "un."

Section "pttprog"
    Call WaitForClosedPrograms
    SetOutPath "$INSTDIR"
    File "${PROGRAMS}\pttprog.exe"
    File "${PROGRAMS}\pttprog-cli.exe"
    File /oname=LICENSE.txt "${SOURCE}\LICENSE"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    SetShellVarContext all
    CreateShortcut "$SMPROGRAMS\写码.lnk" "$INSTDIR\pttprog.exe" "" "$INSTDIR\pttprog.exe" 0
    ; The station window at once, for a day of programming many radios.
    CreateShortcut "$SMPROGRAMS\批量写码.lnk" "$INSTDIR\pttprog.exe" "--station" "$INSTDIR\pttprog.exe" 0

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "pttprog (写码)"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "the pttprog developers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\pttprog.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

    ; pttprog-cli from any console: the installation directory on the system PATH, once.
    InitPluginsDir
    File "/oname=$PLUGINSDIR\pttprog-path.exe" "${PROGRAMS}\pttprog-path.exe"
    StrCpy $0 ""
    ExecWait '"$PLUGINSDIR\pttprog-path.exe" add "${UNINSTALL_KEY}" "$INSTDIR"' $0
    ${If} $0 != 0
        MessageBox MB_OK|MB_ICONSTOP "$(PathRefused)" /SD IDOK
        Abort
    ${EndIf}
SectionEnd

Section "Uninstall"
    Call un.WaitForClosedPrograms
    ; Takes out of PATH what the install put there, and nothing else.
    InitPluginsDir
    File "/oname=$PLUGINSDIR\pttprog-path.exe" "${PROGRAMS}\pttprog-path.exe"
    StrCpy $0 ""
    ExecWait '"$PLUGINSDIR\pttprog-path.exe" remove "${UNINSTALL_KEY}"' $0
    ${If} $0 != 0
        MessageBox MB_OK|MB_ICONEXCLAMATION "$(PathKept)" /SD IDOK
    ${EndIf}

    SetShellVarContext all
    Delete "$SMPROGRAMS\写码.lnk"
    Delete "$SMPROGRAMS\批量写码.lnk"
    Delete "$INSTDIR\pttprog.exe"
    Delete "$INSTDIR\pttprog-cli.exe"
    Delete "$INSTDIR\LICENSE.txt"
    ; Something that started in the meantime keeps the list entry, for another try.
    ${If} ${FileExists} "$INSTDIR\pttprog.exe"
    ${OrIf} ${FileExists} "$INSTDIR\pttprog-cli.exe"
        Abort
    ${EndIf}
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
