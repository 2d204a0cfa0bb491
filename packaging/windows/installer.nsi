; The Windows installer: the programs for the current user, without administrator rights, in
; %LOCALAPPDATA%\Programs\Mondrel Connector (the program may write "Lisquor.ini" beside
; itself there), two Start-menu entries and an uninstaller in the system's list of programs.
; The uninstaller deletes exactly the files the installer copied, so the user's settings,
; event log, board capture and saved XML stay in the folder. `/S` installs and uninstalls
; silently.
;
; Before it changes anything, each of them asks the connectors that run from the folder to end
; and checks that no program holds a file it replaces or deletes; where one does, it says so
; and offers to try again, and silently it ends with exit code 2 and leaves the folder as it
; was. An update runs the installed version's uninstaller first, so that files the new
; version no longer has go.
;
; make-packages.sh passes VERSION, OUTFILE, INSTALL_FILES and UNINSTALL_FILES (the generated
; file lists), FREE_CHECKS (a CHECK_FREE line for each file), ICON when the programs have one,
; SIGN, a command that signs the file it is given, when the packages are signed, and
; UNCOMPRESSED for a quick package in a test.

Unicode true
Target amd64-unicode
!ifdef UNCOMPRESSED
    SetCompress off
!else
    SetCompressor /SOLID lzma
!endif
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

!include "LogicLib.nsh"
!include "WinMessages.nsh"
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

!ifdef SIGN
    ; The uninstaller is signed before it is packed into the installer, the installer last.
    !uninstfinalize '"${SIGN}" "%1"' = 0
    !finalize '"${SIGN}" "%1"' = 0
!endif

; The connector's hidden window for close requests (app/end_request_window.cpp): WM_CLOSE ends
; the connector as closing its window does, with the goodbye to the server and the settings
; written. The goodbye takes at most about 6 s (1 s to write it, 5 s for the server's answer);
; the rest is the margin for writing the settings and ending.
!define END_REQUEST_CLASS "MondrelConnectorEndRequest"
!define END_WAIT_MS 10000
!define END_ASK_MS 500
!define SYNCHRONIZE_AND_QUERY 0x101000 ; SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION

; Adds the file (a path inside $INSTDIR) to the list in $R1 when a program holds it: opening it
; for writing fails while it runs or is loaded, as replacing or deleting it would.
!macro CHECK_FREE FILE
    ${If} ${FileExists} "$INSTDIR\${FILE}"
        ClearErrors
        FileOpen $R2 "$INSTDIR\${FILE}" a
        ${If} ${Errors}
            StrCpy $R1 "$R1$\r$\n${FILE}"
        ${Else}
            FileClose $R2
        ${EndIf}
    ${EndIf}
!macroend

!macro MAKE_WAY un
; Asks every connector that runs from $INSTDIR (or a folder in it) to end, one after another,
; and waits for each; a connector that is just starting may miss the first request, so it is
; asked again every END_ASK_MS. $R0 on return: 1 when one did not end within END_WAIT_MS,
; else 0.
Function ${un}closeConnectors
    StrCpy $R0 0
    StrLen $R5 "$INSTDIR\"
    restart:
    StrCpy $R2 0
    next:
        FindWindow $R2 "${END_REQUEST_CLASS}" "" 0 $R2
        StrCmp $R2 0 done
        System::Call 'user32::GetWindowThreadProcessId(p R2, *i .R3) i'
        System::Call 'kernel32::OpenProcess(i ${SYNCHRONIZE_AND_QUERY}, i 0, i R3) p .R3'
        StrCmp $R3 0 next
        StrCpy $R4 ""
        System::Call 'kernel32::QueryFullProcessImageNameW(p R3, i 0, w .R4, \
            *i ${NSIS_MAX_STRLEN}) i'
        StrCpy $R4 $R4 $R5
        ${If} $R4 != "$INSTDIR\"
            System::Call 'kernel32::CloseHandle(p R3) i'
            Goto next
        ${EndIf}
        StrCpy $R6 0
        ask:
            System::Call 'user32::PostMessageW(p R2, i ${WM_CLOSE}, p 0, p 0) i'
            System::Call 'kernel32::WaitForSingleObject(p R3, i ${END_ASK_MS}) i .R4'
            IntOp $R6 $R6 + ${END_ASK_MS}
            StrCmp $R4 0 ended
            IntCmp $R6 ${END_WAIT_MS} 0 ask
        System::Call 'kernel32::CloseHandle(p R3) i'
        StrCpy $R0 1
        Goto done
        ended:
        ; Its window is gone with it, so the search starts again from the first window.
        System::Call 'kernel32::CloseHandle(p R3) i'
        Goto restart
    done:
FunctionEnd

; Ends the connectors of the folder and checks that nothing holds a file about to be replaced
; or deleted; otherwise says so and offers to try again. Cancelled (silently at once), the
; program ends with exit code 2 before it has changed anything.
Function ${un}makeWay
    retry:
    Call ${un}closeConnectors
    ${If} $R0 != 0
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Der Mondrel Connector läuft noch und \
            beendet sich nicht.$\r$\n$\r$\nBitte schließen Sie ihn und wählen Sie \
            „Wiederholen“. „Abbrechen“ lässt alles, wie es ist." /SD IDCANCEL IDRETRY retry
        Goto cancelled
    ${EndIf}
    StrCpy $R1 ""
    !include "${FREE_CHECKS}"
    !ifndef __UNINSTALL__
        !insertmacro CHECK_FREE "uninstall.exe"
    !endif
    ${If} $R1 != ""
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Diese Dateien in $INSTDIR sind noch \
            von einem laufenden Programm geöffnet:$R1$\r$\n$\r$\nBitte beenden Sie es \
            (etwa die Virtuelle Anzeigetafel oder den Simulator) und wählen Sie \
            „Wiederholen“. „Abbrechen“ lässt alles, wie es ist." /SD IDCANCEL IDRETRY retry
        Goto cancelled
    ${EndIf}
    Return
    cancelled:
    SetErrorLevel 2
    Abort
FunctionEnd
!macroend
!insertmacro MAKE_WAY ""
!insertmacro MAKE_WAY "un."

Section "Mondrel Connector"
    SetShellVarContext current
    Call makeWay
    ; An earlier version in the folder takes its own files away (its uninstaller, run in place
    ; and waited for); the user's files stay.
    ${If} ${FileExists} "$INSTDIR\uninstall.exe"
        ExecWait '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR' $R0
        ${If} $R0 != 0
            MessageBox MB_OK|MB_ICONSTOP "Die installierte Version in $INSTDIR ließ sich nicht \
                entfernen (Fehler $R0)." /SD IDOK
            SetErrorLevel 2
            Abort
        ${EndIf}
    ${EndIf}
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
    Call un.makeWay
    Delete "$SMPROGRAMS\Mondrel Connector.lnk"
    Delete "$SMPROGRAMS\Virtuelle Anzeigetafel.lnk"
    !include "${UNINSTALL_FILES}"
    Delete "$INSTDIR\uninstall.exe"
    ; Removed only when empty: the user's "Lisquor.ini", "Mondrel.log*" and
    ; "Mondrel.capture*" keep the folder.
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
