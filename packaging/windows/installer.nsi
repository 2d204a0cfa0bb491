; The Windows installer: the programs for the current user, without administrator rights, in
; %LOCALAPPDATA%\Programs\Mondrel Connector (the program may write "Lisquor.ini" beside
; itself there), two Start-menu entries and an uninstaller in the system's list of programs.
; The uninstaller deletes exactly the files the installer copied, so the user's settings,
; event log and board capture stay in the folder. `/S` installs and uninstalls silently.
;
; make-packages.sh passes VERSION, OUTFILE, INSTALL_FILES and UNINSTALL_FILES (the generated
; file lists), and ICON when the programs have one.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!define PRODUCT "Mondrel Connector"
!define PUBLISHER "Mondrel Connector"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\MondrelConnector"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1031 "FileDescription" "${PRODUCT} ${VERSION} einrichten"
VIAddVersionKey /LANG=1031 "LegalCopyright" "The Mondrel Connector developers"

!include "MUI2.nsh"
!ifdef ICON
    !define MUI_ICON "${ICON}"
    !define MUI_UNICON "${ICON}"
!endif
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\mondrel-connector.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

Section "Mondrel Connector"
    SetShellVarContext current
    !include "${INSTALL_FILES}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The links start the programs in their folder, where "Mondrel.xml" is saved too. Windows
    ; has no pseudo-terminal: the virtual board listens as a device server on loopback, which
    ; the connector reaches with [ports] COM1=tcp://127.0.0.1:4001.
    SetOutPath "$INSTDIR"
    CreateShortCut "$SMPROGRAMS\Mondrel Connector.lnk" "$INSTDIR\mondrel-connector.exe" "" \
        "$INSTDIR\mondrel-connector.exe" 0 SW_SHOWNORMAL "" \
        "Überträgt die Live-Statistik eines Basketballspiels auf die Anzeigetafel"
    CreateShortCut "$SMPROGRAMS\Virtuelle Anzeigetafel.lnk" "$INSTDIR\mondrel-boardview.exe" \
        "--listen 127.0.0.1:4001" "$INSTDIR\mondrel-boardview.exe" 0 SW_SHOWNORMAL "" \
        "Zeigt, was der Mondrel Connector an die Anzeigetafel schreibt, ohne echte Tafel"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\mondrel-connector.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    SectionGetSize 0 $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\Mondrel Connector.lnk"
    Delete "$SMPROGRAMS\Virtuelle Anzeigetafel.lnk"
    !include "${UNINSTALL_FILES}"
    Delete "$INSTDIR\uninstall.exe"
    ; Removed only when empty: the user's "Lisquor.ini", "Mondrel.log*" and
    ; "Mondrel.capture*" keep the folder.
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
