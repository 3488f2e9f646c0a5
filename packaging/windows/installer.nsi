; The pttprog installer for 64-bit Windows: Program Files\pttprog, the Start-menu entry 写码,
; pttprog-cli on the system PATH, and an uninstaller in the system's list of programs.
; Built by scripts/windows with: makensis -INPUTCHARSET UTF8 -DVERSION=... -DSOURCE=... -DPROGRAMS=... -DOUTFILE=...
; Silent: pttprog-setup-VERSION-x64.exe /S, and uninstall.exe /S.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\pttprog"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

Name "pttprog ${VERSION}"
Caption "pttprog ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\pttprog"
BrandingText "pttprog ${VERSION}"

!define MUI_ICON "${SOURCE}\packaging\windows\pttprog.ico"
!define MUI_UNICON "${SOURCE}\packaging\windows\pttprog.ico"
!insertmacro MUI_PAGE_LICENSE "${SOURCE}\LICENSE"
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

; The installer's strings are limited to NSIS_MAX_STRLEN; a PATH that long would come back cut
; and be written back cut, so it is left alone and the user is told.
!define PATH_LIMIT 1000

!macro PATH_FUNCTIONS UN
; $5 and $6: the system PATH and its length.
Function ${UN}ReadPath
    ReadRegStr $5 HKLM "${ENVIRONMENT_KEY}" "Path"
    StrLen $6 $5
FunctionEnd

; $0: a directory, $5: ";PATH;". Sets $1 to the position of ";$0;" in $5, or -1; $3 to its length.
Function ${UN}FindInPath
    StrCpy $2 ";$0;"
    StrLen $3 $2
    StrCpy $1 0
    ${Do}
        StrCpy $4 $5 $3 $1
        ${If} $4 == $2
            Return
        ${EndIf}
        ${If} $4 == ""
            StrCpy $1 -1
            Return
        ${EndIf}
        IntOp $1 $1 + 1
    ${Loop}
FunctionEnd
!macroend
!insertmacro PATH_FUNCTIONS ""
!insertmacro PATH_FUNCTIONS "un."

Section "pttprog"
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
    Call ReadPath
    ${If} $6 > ${PATH_LIMIT}
        DetailPrint "PATH is too long to change safely; add $INSTDIR to it by hand"
    ${Else}
        StrCpy $0 "$INSTDIR"
        StrCpy $5 ";$5;"
        Call FindInPath
        ReadRegStr $5 HKLM "${ENVIRONMENT_KEY}" "Path"
        ${If} $1 == -1
            ${If} $5 == ""
                WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$INSTDIR"
            ${Else}
                WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$5;$INSTDIR"
            ${EndIf}
            SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
        ${EndIf}
    ${EndIf}
SectionEnd

Section "Uninstall"
    ; Takes the installation directory out of PATH again, leaving the rest as it was. The
    ; directory is the one the installer recorded: the uninstaller runs from a copy of itself.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == ""
        StrCpy $0 "$INSTDIR"
    ${EndIf}
    Call un.ReadPath
    ${If} $6 <= ${PATH_LIMIT}
        StrCpy $5 ";$5;"
        Call un.FindInPath
        ${If} $1 != -1
            StrCpy $7 $5 $1          ; ";" and what stands before
            IntOp $8 $1 + $3
            IntOp $8 $8 - 1
            StrCpy $9 $5 "" $8       ; ";" and what stands after
            StrCpy $5 "$7$9"
            StrCpy $5 $5 "" 1        ; drop the added separators again
            StrCpy $5 $5 -1
            WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$5"
            SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
        ${EndIf}
    ${EndIf}

    SetShellVarContext all
    Delete "$SMPROGRAMS\写码.lnk"
    Delete "$SMPROGRAMS\批量写码.lnk"
    Delete "$INSTDIR\pttprog.exe"
    Delete "$INSTDIR\pttprog-cli.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
