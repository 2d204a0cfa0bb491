#!/usr/bin/env bash
# Tries the Windows packages under wine, in a wine prefix of its own: every DLL the programs
# and plugins import is in the zip's folder or in Windows itself; the zip unpacked elsewhere
# runs; the installer, silent, installs for the user into %LOCALAPPDATA%\Programs with the
# Start-menu links and the uninstall key, and the installed connector runs, its window on a
# virtual display (xvfb-run) with the settings beside it; the silent uninstaller removes what
# was installed and leaves the user's settings, log and capture.
#
#   test-packages.sh <folder with the zip and the setup.exe>
set -euo pipefail

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
    echo "Aufruf: test-packages.sh <Ordner mit Zip und Setup>" >&2
    exit 2
fi
packages=$(cd "$1" && pwd)
setup=$(find "$packages" -maxdepth 1 -name 'mondrel-connector-*-setup.exe' | head -n1)
[ -n "$setup" ] || { echo "test-packages: kein Setup in $packages" >&2; exit 1; }
version=$(basename "$setup" | sed 's/^mondrel-connector-\(.*\)-setup\.exe$/\1/')
name=mondrel-connector-$version-windows-x64
zip=$packages/$name.zip
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# No Mono or Gecko: the packages need neither, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    timeout 20 wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "test-packages: $*" >&2
    exit 1
}

# Every wine run is bounded: a program that waits for a window must not hold the test.
in_wine() {
    timeout 60 wine "$@"
}

started=$SECONDS
timeout 120 wineboot -i >/dev/null 2>&1 || fail "wineboot scheitert"
timeout 60 wineserver -w
echo "Wine-Umgebung in $((SECONDS - started)) s angelegt"

# The zip: one folder, unpacked beside nothing else (a USB stick).
usb=$work/usb
mkdir -p "$usb"
unzip -q "$zip" -d "$usb"
[ "$(ls "$usb")" = "$name" ] || fail "das Zip enthält mehr als den Ordner $name: $(ls "$usb")"
folder=$usb/$name
for program in mondrel-connector mondrel-statsim mondrel-boardview; do
    [ -f "$folder/$program.exe" ] || fail "$program.exe fehlt im Zip"
done
for file in platforms/qwindows.dll styles/qwindowsvistastyle.dll Qt6HttpServer.dll \
              Qt6WebSockets.dll; do
    [ -f "$folder/$file" ] || fail "$file fehlt im Zip"
done
system32=$WINEPREFIX/drive_c/windows/system32
while IFS= read -r -d '' binary; do
    for dll in $("$objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
        # API sets (api-ms-win-*) are names Windows maps to its own DLLs, not files.
        [[ ${dll,,} == api-ms-win-* ]] && continue
        [ -n "$(find "$folder" "$system32" -maxdepth 1 -iname "$dll" -print -quit)" ] ||
            fail "${binary#"$folder"/} braucht $dll, das weder im Zip noch in Windows ist"
    done
done < <(find "$folder" -iname '*.exe' -print0 -o -iname '*.dll' -print0)
echo "Zip: ein Ordner, jede importierte DLL vorhanden"

expected="Mondrel Connector $version"
shown=$(in_wine "$folder/mondrel-connector.exe" --version | tr -d '\r')
[ "$shown" = "$expected" ] || fail "das ausgepackte Zip zeigt \"$shown\" statt \"$expected\""
echo "Zip ausgepackt: $shown"

in_wine "$setup" /S || fail "das Setup endet mit $?"
timeout 60 wineserver -w
user=$(basename "$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d \
    ! -name Public | head -n1)")
profile=$WINEPREFIX/drive_c/users/$user
installed="$profile/AppData/Local/Programs/Mondrel Connector"
[ -f "$installed/uninstall.exe" ] || fail "nicht nach %LOCALAPPDATA%\\Programs\\Mondrel Connector installiert"
(cd "$folder" && find . -type f | sort) >"$work/zip-files"
(cd "$installed" && find . -type f ! -name uninstall.exe | sort) >"$work/installed-files"
diff -u "$work/zip-files" "$work/installed-files" >&2 ||
    fail "das Setup installiert andere Dateien als das Zip"
shown=$(in_wine "$installed/mondrel-connector.exe" --version | tr -d '\r')
[ "$shown" = "$expected" ] || fail "der installierte Connector zeigt \"$shown\""
startMenu="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
for link in "Mondrel Connector" "Virtuelle Anzeigetafel"; do
    [ -f "$startMenu/$link.lnk" ] || fail "Startmenü-Eintrag \"$link\" fehlt"
done
# Windows has no pseudo-terminal: the virtual board from the Start menu listens on loopback.
strings -e l "$startMenu/Virtuelle Anzeigetafel.lnk" | grep -qx -- '--listen 127.0.0.1:4001' ||
    fail "\"Virtuelle Anzeigetafel\" startet die Tafel nicht mit --listen 127.0.0.1:4001"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\MondrelConnector'
in_wine reg query "$key" | tr -d '\r' >"$work/key"
for value in DisplayName DisplayVersion Publisher DisplayIcon UninstallString \
    QuietUninstallString NoModify NoRepair EstimatedSize; do
    grep -q "^ *$value " "$work/key" || fail "Deinstallationsschlüssel ohne $value"
done
grep -q "DisplayVersion *REG_SZ *$version\$" "$work/key" || fail "DisplayVersion nicht $version"
echo "Installiert: $shown, Startmenü-Einträge und Deinstallationsschlüssel vorhanden"

# The installed connector opens its window (the platform plugin found) on a virtual display
# and keeps its settings and event log beside itself.
xvfb-run -a timeout 60 wine "$installed/mondrel-connector.exe" >"$work/window.log" 2>&1 &
window=$!
settingsShown="Einstellungen C:/users/$user/AppData/Local/Programs/Mondrel Connector/Lisquor.ini"
for _ in $(seq 150); do
    grep -qF "$settingsShown" "$installed/Mondrel.log" 2>/dev/null && break
    sleep 0.2
done
in_wine taskkill /f /im mondrel-connector.exe >/dev/null 2>&1 || true
wait "$window" || true
timeout 60 wineserver -w
grep -qF "$settingsShown" "$installed/Mondrel.log" 2>/dev/null ||
    fail "der installierte Connector startet nicht mit Fenster und Einstellungen neben sich: $(cat "$work/window.log" "$installed/Mondrel.log" 2>&1)"
echo "Installierter Connector startet, Einstellungen und Log neben dem Programm"

# What the user's program wrote beside itself stays after uninstalling.
userFiles=(Lisquor.ini Mondrel.log Mondrel.log.1 Mondrel.capture Mondrel.capture.1)
printf '[connections]\r\nhub=10.0.0.5\r\n' >"$installed/Lisquor.ini"
for file in "${userFiles[@]:2}"; do
    echo "2026-05-04 20:41:07.123 INFO  link     verbunden" >"$installed/$file"
done
in_wine "$installed/uninstall.exe" /S || fail "der Deinstaller endet mit $?"
timeout 60 wineserver -w
left=$(cd "$installed" && find . -mindepth 1 | sed 's|^\./||' | sort | tr '\n' ' ')
[ "$left" = "$(printf '%s\n' "${userFiles[@]}" | sort | tr '\n' ' ')" ] ||
    fail "nach dem Deinstallieren bleibt \"$left\" statt nur der Dateien des Benutzers"
grep -q 'hub=10.0.0.5' "$installed/Lisquor.ini" || fail "Lisquor.ini verändert"
for link in "Mondrel Connector" "Virtuelle Anzeigetafel"; do
    [ ! -e "$startMenu/$link.lnk" ] || fail "Startmenü-Eintrag \"$link\" bleibt"
done
status=0
in_wine reg query "$key" >/dev/null 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "der Deinstallationsschlüssel bleibt"
echo "Deinstalliert: Programm, Einträge und Schlüssel entfernt, Einstellungen, Log und Mitschnitt bleiben"
echo "Windows-Pakete in Ordnung ($((SECONDS - started)) s)"
