; The board's setup program for 64-bit Windows. scripts/windows/build.sh makes it with
;
;   makensis -WX -DVERSION=X.Y.Z -DSOURCE_DIR=DIR -DICON=FILE.ico -DOUTFILE=FILE.exe sartelo.nsi
;
; where DIR is the program's folder as the build gathers it (Sartelo.exe, LICENSE.txt, the
; DLLs, platforms\ and styles\), installed as it is into Program Files\Sartelo.
;
; Silent installation, as an administrator:
;
;   Sartelo-X.Y.Z-setup.exe /S                 the board, its Start-menu entry, its uninstaller
;   Sartelo-X.Y.Z-setup.exe /S /WALL           and the wall screen's start at log-on (below)
;   Sartelo-X.Y.Z-setup.exe /S /D=D:\Sartelo   elsewhere; /D= comes last, unquoted
;
; An update run without /WALL keeps the log-on start an earlier installation set up; the
; component page is where it is switched off again. Silent removal is the uninstaller's
; QuietUninstallString: "C:\Program Files\Sartelo\Uninstall.exe" /S.
;
; The wall screen's start at log-on is the HKLM Run entry "Sartelo", for every account that
; logs on (give the wall screen an account of its own that logs on by itself). It runs
; Sartelo-wall.exe, a small program that this same script makes (WALL_LAUNCHER below), which
; does what the Linux unit's Restart=on-failure does: it runs "Sartelo.exe --wall", with the
; launcher's own arguments after it (the Run entry may add --overdue), waits for it, and
; starts it again 10 seconds after it ended with anything but 0. An update keeps a Run entry
; that names this launcher, with its arguments. Closing the board
; (exit code 0) ends it, and so does a Sartelo.exe that cannot be started at all. It is a
; windowless program of its own rather than a .cmd loop, which would keep a console window
; open on the wall screen for as long as the board runs, or a script for Windows Script Host,
; which can be switched off and whose VBScript is on its way out of Windows.
;
;
; The board writes its errors, warnings and recoveries to the Application event log, source
; "Sartelo": the installation registers the source, with the program itself as its
; EventMessageFile (the message table that shows each line whole), and the removal takes
; the registration away again. What the board logged stays in the log.
;
; The setup program speaks Brazilian Portuguese or English, as Windows' display language
; is Portuguese or anything else. Every text of ours is a LangString of both, below.
;
; The uninstaller removes what the installation put there, by name: the files of the
; program's folder as it was built (the list is made below, as the script is compiled), the
; launcher, itself, the Start-menu entry, the Run entry, the event log's source and its own
; registry key. It then
; removes the folders, each only if it is empty: whatever else is there, such as the option
; file an administrator put beside the program, stays, and so does the folder holding it.
; Never a recursive removal: the folder can be chosen, and may be shared.
;
; A board that runs holds its files, and its launcher would start it again: an update and
; the removal first end every Sartelo-wall.exe and Sartelo.exe (taskkill /F, in any
; account's session). After an update the board starts again at the next log-on.

Unicode true
Target amd64-unicode

!ifndef VERSION | SOURCE_DIR | ICON
    !error "VERSION, SOURCE_DIR and ICON are to be defined (-DNAME=VALUE)"
!endif

!define PRODUCT "Sartelo"
!define PUBLISHER "Sartelo developers"
!define LAUNCHER "Sartelo-wall.exe"
; How long the launcher waits before it starts the board again, as the unit's RestartSec=10.
!define RESTART_DELAY_MS 10000
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define EVENT_SOURCE_KEY "SYSTEM\CurrentControlSet\Services\EventLog\Application\${PRODUCT}"

!searchparse /file "${SOURCE_DIR}/LICENSE.txt" "Copyright " COPYRIGHT

!include LogicLib.nsh

Name "${PRODUCT}"
Icon "${ICON}"
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
ManifestDPIAware true

!ifdef WALL_LAUNCHER
; --- Sartelo-wall.exe: the board, started again after an error ---------------------------

OutFile "${WALL_LAUNCHER}"
RequestExecutionLevel user
SilentInstall silent
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "Copyright ${COPYRIGHT}"
VIAddVersionKey "FileDescription" "Sartelo wall screen: starts the board again after an error"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"

!include FileFunc.nsh

Section
    SetOutPath "$EXEDIR"
    ; The board's options that the Run entry adds, such as --overdue.
    ${GetParameters} $1
    ${Do}
        ClearErrors
        ExecWait '"$EXEDIR\Sartelo.exe" --wall $1' $0
        ${If} ${Errors}
            ; Not there, or not a program Windows can start: trying again would not help.
            SetErrorLevel 1
            ${ExitDo}
        ${EndIf}
        ; Closed by whoever stands at the wall screen: it stays closed.
        ${If} $0 = 0
            ${ExitDo}
        ${EndIf}
        ; Exit code 1, a start that found no database, or a crash.
        Sleep ${RESTART_DELAY_MS}
    ${Loop}
SectionEnd

!else
; --- The setup program -------------------------------------------------------------------

!ifndef OUTFILE
    !define OUTFILE "${PRODUCT}-${VERSION}-setup.exe"
!endif

!include MUI2.nsh
!include FileFunc.nsh
!include Sections.nsh

OutFile "${OUTFILE}"
RequestExecutionLevel admin
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
BrandingText "${PRODUCT} ${VERSION}"

; The launcher, made from this same script.
!tempfile LAUNCHER_BUILT
!makensis '-V2 -WX "-DWALL_LAUNCHER=${LAUNCHER_BUILT}" "-DVERSION=${VERSION}" "-DSOURCE_DIR=${SOURCE_DIR}" "-DICON=${ICON}" "${__FILEDIR__}/${__FILE__}"' = 0

; What the uninstaller removes: every file and folder of the program's folder, by name.
!tempfile INSTALLED_LIST
; (makensis turns every backslash of the command into a slash: there are none.)
!system `cd "${SOURCE_DIR}" && { find . -type f | sed 's|^[.]/||; s|.*|!insertmacro RemoveFile "&"|'; find . -mindepth 1 -type d | LC_ALL=C sort -r | sed 's|^[.]/||; s|.*|!insertmacro RemoveFolder "&"|'; } >"${INSTALLED_LIST}"` = 0

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
; The MIT License asks for no acceptance: the page shows it, and goes on with Next.
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "$(LicenceInstalled)"
!insertmacro MUI_PAGE_LICENSE "${SOURCE_DIR}/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The first is the one for any other language.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "PortugueseBR"

LangString LicenceInstalled ${LANG_ENGLISH} "The licence is installed with the program, as LICENSE.txt."
LangString LicenceInstalled ${LANG_PORTUGUESEBR} "A licença é instalada com o programa, como LICENSE.txt."
LangString BoardSection ${LANG_ENGLISH} "${PRODUCT}"
LangString BoardSection ${LANG_PORTUGUESEBR} "${PRODUCT}"
LangString WallSection ${LANG_ENGLISH} "Wall screen: start at log-on, and again after an error"
LangString WallSection ${LANG_PORTUGUESEBR} "Tela de parede: iniciar ao entrar no Windows, e de novo após um erro"
LangString NeedsAdministrator ${LANG_ENGLISH} "Installing ${PRODUCT} needs an administrator's rights."
LangString NeedsAdministrator ${LANG_PORTUGUESEBR} "Instalar o ${PRODUCT} requer direitos de administrador."

VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright ${COPYRIGHT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Sartelo setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"

; A running board holds its program and DLLs open, and its launcher would start it again:
; both are stopped, the launcher first, and their programs are gone once they have ended.
!macro StopBoard
    nsExec::Exec '"$SYSDIR\taskkill.exe" /F /IM "${LAUNCHER}"'
    Pop $0
    nsExec::Exec '"$SYSDIR\taskkill.exe" /F /IM "Sartelo.exe"'
    Pop $0
    !insertmacro RemoveWhenEnded "$INSTDIR\${LAUNCHER}"
    !insertmacro RemoveWhenEnded "$INSTDIR\Sartelo.exe"
!macroend

; A program that has just been stopped can be removed once Windows has let go of it.
!macro RemoveWhenEnded FILE
    ${For} $1 1 40
        Delete "${FILE}"
        ${IfNot} ${FileExists} "${FILE}"
            ${Break}
        ${EndIf}
        Sleep 250
    ${Next}
!macroend

!macro RemoveFile PATH
    !searchreplace _REMOVE_PATH "${PATH}" "/" "\"
    Delete "$INSTDIR\${_REMOVE_PATH}"
    !undef _REMOVE_PATH
!macroend

; Only if it is empty.
!macro RemoveFolder PATH
    !searchreplace _REMOVE_PATH "${PATH}" "/" "\"
    RMDir "$INSTDIR\${_REMOVE_PATH}"
    !undef _REMOVE_PATH
!macroend

Section "$(BoardSection)" SecBoard
    SectionIn RO
    !insertmacro StopBoard
    SetOutPath "$INSTDIR"
    File /r "${SOURCE_DIR}/*"
    File "/oname=${LAUNCHER}" "${LAUNCHER_BUILT}"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Sartelo.exe" "" "$INSTDIR\Sartelo.exe" 0

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Sartelo.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0

    ; The event log's source: its lines' texts are in the program's message table, and it
    ; logs errors, warnings and information (1 | 2 | 4).
    WriteRegExpandStr HKLM "${EVENT_SOURCE_KEY}" "EventMessageFile" "$INSTDIR\Sartelo.exe"
    WriteRegDWORD HKLM "${EVENT_SOURCE_KEY}" "TypesSupported" 7
SectionEnd

Section /o "$(WallSection)" SecWall
    ; An entry that already starts this launcher keeps the options added to it (--overdue).
    StrCpy $0 '"$INSTDIR\${LAUNCHER}"'
    ReadRegStr $1 HKLM "${RUN_KEY}" "${PRODUCT}"
    StrLen $2 $0
    StrCpy $3 $1 $2
    ${If} $3 != $0
        WriteRegStr HKLM "${RUN_KEY}" "${PRODUCT}" $0
    ${EndIf}
SectionEnd

Section "-"
    ${IfNot} ${SectionIsSelected} ${SecWall}
        DeleteRegValue HKLM "${RUN_KEY}" "${PRODUCT}"
    ${EndIf}
SectionEnd

Function .onInit
    SetShellVarContext all
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
        MessageBox MB_ICONSTOP "$(NeedsAdministrator)" /SD IDOK
        SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
        Quit
    ${EndIf}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/WALL" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SecWall}
    ${Else}
        ReadRegStr $1 HKLM "${RUN_KEY}" "${PRODUCT}"
        ${If} $1 != ""
            !insertmacro SelectSection ${SecWall}
        ${EndIf}
    ${EndIf}
FunctionEnd

Function un.onInit
    SetShellVarContext all
FunctionEnd

Section "Uninstall"
    DeleteRegValue HKLM "${RUN_KEY}" "${PRODUCT}"
    !insertmacro StopBoard
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    !include "${INSTALLED_LIST}"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${EVENT_SOURCE_KEY}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

!delfile "${LAUNCHER_BUILT}"
!delfile "${INSTALLED_LIST}"
!endif
