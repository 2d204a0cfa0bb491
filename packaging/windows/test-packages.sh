#!/usr/bin/env bash
# Tries the Windows packages under wine, in a wine prefix of its own, on a virtual display
# (xvfb-run): every DLL the programs and plugins import is in the zip's folder or in Windows
# itself; the zip unpacked elsewhere runs. An earlier version, re-packed from the zip's
# programs with one program more and signed with a throwaway certificate (every signature
# checked), is installed; the installer over one of its programs that holds its file or does
# not end when asked to fails with exit code 2 and changes nothing; over a running connector
# it ends it the way a close request does (goodbye to the simulator, settings written),
# replaces the programs, removes the one the new version does not ship and keeps the user's
# files, with the Start-menu links and the uninstall key; the new connector runs (the time from
# the start of the update is shown). The silent uninstaller ends the running connector the
# same way, removes what was installed and leaves the user's settings, logs, captures and XML.
#
#   test-packages.sh <folder with the zip and the setup.exe> <stubborn_connector.exe>
#
# stubborn_connector.exe is the Windows build's tests/windows/stubborn_connector.exe.
set -euo pipefail

if [ $# -ne 2 ] || [ ! -d "$1" ] || [ ! -f "$2" ]; then
    echo "Aufruf: test-packages.sh <Ordner mit Zip und Setup> <stubborn_connector.exe>" >&2
    exit 2
fi
# One display for every wine program of the run: the connector's window is drawn, and wine
# keeps one desktop for its whole session.
if [ -z "${MONDREL_PACKAGES_ON_DISPLAY:-}" ]; then
    MONDREL_PACKAGES_ON_DISPLAY=1 exec xvfb-run -a "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
packages=$(cd "$1" && pwd)
stubborn=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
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

now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

# Whether the background job of that process id has ended.
job_ended() {
    ! jobs -rp | grep -qx "$1"
}

# Waits up to the seconds given for the command to succeed.
wait_for() {
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 5))); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

# Built without a certificate, the packages carry no signature.
for file in "$folder/mondrel-connector.exe" "$setup"; do
    said=$(osslsigncode verify -in "$file" 2>&1 || true)
    [[ $said == *"No signature found"* ]] ||
        fail "$(basename "$file") ist signiert, obwohl kein Zertifikat gegeben war"
done

# The earlier version: the zip's programs and one more, a connector that does not end when
# asked to, re-packed and signed with a throwaway certificate (no timestamp: no network).
certificate=$work/certificate
mkdir -p "$certificate"
printf 'nur-zum-testen\n' >"$certificate/password"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Mondrel Connector Test" \
    -addext "extendedKeyUsage=codeSigning" -keyout "$certificate/key.pem" \
    -out "$certificate/certificate.pem" >/dev/null 2>&1 || fail "openssl macht kein Zertifikat"
openssl pkcs12 -export -inkey "$certificate/key.pem" -in "$certificate/certificate.pem" \
    -passout "file:$certificate/password" -out "$certificate/test.pfx" ||
    fail "openssl macht keine PKCS#12-Datei"
verify() {
    osslsigncode verify -CAfile "$certificate/certificate.pem" -in "$1" >"$work/verify.log" 2>&1 ||
        fail "$2 ist nicht gültig signiert: $(cat "$work/verify.log")"
}
packed=$SECONDS
oldVersion=1.0.0.1
MONDREL_SIGN_PFX=$certificate/test.pfx MONDREL_SIGN_PASSWORD_FILE=$certificate/password \
    MONDREL_SIGN_TIMESTAMP_URL='' "$here/make-packages.sh" --version "$oldVersion" \
    --out "$work/old" --dlls "$folder" --plugins "$folder" --plugin platforms/qwindows.dll \
    --plugin styles/qwindowsvistastyle.dll --fast "$folder/mondrel-connector.exe" \
    "$folder/mondrel-statsim.exe" "$folder/mondrel-boardview.exe" "$stubborn" \
    >/dev/null 2>"$work/packing.log" ||
    fail "make-packages.sh packt die ältere Version nicht: $(cat "$work/packing.log")"
oldSetup=$work/old/mondrel-connector-$oldVersion-setup.exe
unzip -q "$work/old/mondrel-connector-$oldVersion-windows-x64.zip" -d "$work/old"
for program in mondrel-connector mondrel-statsim mondrel-boardview stubborn_connector; do
    verify "$work/old/mondrel-connector-$oldVersion-windows-x64/$program.exe" "$program.exe im Zip"
done
verify "$oldSetup" "das Setup"
echo "Signiert neu gepackt in $((SECONDS - packed)) s: Programme im Zip und Setup gültig signiert"

in_wine "$oldSetup" /S || fail "das ältere Setup endet mit $?"
timeout 60 wineserver -w
user=$(basename "$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d \
    ! -name Public | head -n1)")
profile=$WINEPREFIX/drive_c/users/$user
installed="$profile/AppData/Local/Programs/Mondrel Connector"
[ -f "$installed/uninstall.exe" ] || fail "nicht nach %LOCALAPPDATA%\\Programs\\Mondrel Connector installiert"
[ -f "$installed/stubborn_connector.exe" ] || fail "die ältere Version ohne ihr eigenes Programm"
verify "$installed/uninstall.exe" "der Deinstaller, den das signierte Setup schreibt"
echo "Ältere Version $oldVersion installiert, ihr Deinstaller gültig signiert"

# The installation as it is: every file with its content, and the uninstall key.
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\MondrelConnector'
installation() {
    (cd "$installed" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha1sum)
    in_wine reg query "$key" | tr -d '\r'
}

# A program of the installation that holds its file, then one that does not end when asked
# to: the update fails and leaves everything as it was.
before=$(installation)
for kind in --without-window --with-window; do
    timeout 120 wine "$installed/stubborn_connector.exe" "$kind" >"$work/stubborn.out" 2>&1 &
    stubbornJob=$!
    wait_for 60 grep -q bereit "$work/stubborn.out" ||
        fail "stubborn_connector.exe $kind startet nicht"
    tried=$(now_ms)
    status=0
    in_wine "$setup" /S || status=$?
    tried=$(($(now_ms) - tried))
    [ "$status" -eq 2 ] ||
        fail "das Setup über stubborn_connector.exe $kind endet mit $status statt 2"
    [ "$(installation)" = "$before" ] ||
        fail "das gescheiterte Setup über stubborn_connector.exe $kind ändert die Installation"
    in_wine taskkill /f /im stubborn_connector.exe >/dev/null 2>&1 || true
    wait "$stubbornJob" || true
    echo "Setup über stubborn_connector.exe $kind: Exit-Code 2 nach $tried ms," \
        "Installation unverändert"
done

# The connector of the earlier version runs, connected to the simulator (from the zip's folder),
# its window on the display; the user's files lie beside it.
WINEQT_FORCE_STDERR_LOGGING=1 timeout 600 wine "$folder/mondrel-statsim.exe" \
    --listen 127.0.0.1:0 >/dev/null 2>"$work/statsim.log" &
statsim=$!
wait_for 60 grep -q "lauscht auf" "$work/statsim.log" || fail "der Simulator startet nicht"
port=$(sed -n 's/.*lauscht auf 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/statsim.log" | head -n1)
printf '[connections]\r\nhub=127.0.0.1\r\nport=%s\r\ncom=-1\r\nautoconnect=1\r\n' "$port" \
    >"$installed/Lisquor.ini"
userFiles=(Lisquor.ini Mondrel.log Mondrel.log.1 Mondrel.capture Mondrel.capture.1 Mondrel.xml)
for file in Mondrel.log.1 Mondrel.capture Mondrel.capture.1; do
    echo "2026-05-04 20:41:07.123 INFO  link     verbunden" >"$installed/$file"
done
echo '<?xml version="1.0"?><game/>' >"$installed/Mondrel.xml"
(cd "$installed" && sha1sum Mondrel.log.1 Mondrel.capture Mondrel.capture.1 Mondrel.xml) \
    >"$work/user-files"
log=$installed/Mondrel.log
# Whether the connectors have connected to the simulator that many times in all.
connected() {
    [ "$(grep -c "Verbunden mit 127.0.0.1:$port" "$log" 2>/dev/null)" = "$1" ]
}
timeout 120 wine "$installed/mondrel-connector.exe" >"$work/old-connector.out" 2>&1 &
oldConnector=$!
wait_for 60 connected 1 ||
    fail "der ältere Connector verbindet sich nicht: $(cat "$work/old-connector.out" "$log" 2>&1)"
settingsShown="Einstellungen C:/users/$user/AppData/Local/Programs/Mondrel Connector/Lisquor.ini"
grep -qF "$settingsShown" "$log" ||
    fail "der Connector startet nicht mit den Einstellungen neben sich"
echo "Connector $oldVersion läuft mit Fenster, verbunden mit dem Simulator"

# The update over it, and the new connector started as soon as the setup has ended.
updating=$(now_ms)
in_wine "$setup" /S || fail "das Setup über dem laufenden Connector endet mit $?"
updated=$(now_ms)
wait_for 10 job_ended "$oldConnector" || fail "das Setup endet, der alte Connector läuft noch"
status=0
wait "$oldConnector" || status=$?
[ "$status" -eq 0 ] || fail "der laufende Connector endete nicht sauber, sondern mit $status"
timeout 120 wine "$installed/mondrel-connector.exe" >"$work/new-connector.out" 2>&1 &
newConnector=$!
wait_for 60 connected 2 ||
    fail "der neue Connector verbindet sich nicht: $(cat "$work/new-connector.out" "$log" 2>&1)"
running=$(now_ms)
echo "Update über dem laufenden Connector: Setup $((updated - updating)) ms, bis der neue" \
    "verbunden ist $((running - updating)) ms"

for said in "Fenster wird geschlossen" "Abmeldung beim Server gesendet" \
    "Einstellungen geschrieben"; do
    [ "$(grep -c "$said" "$log")" -eq 1 ] ||
        fail "der alte Connector schrieb beim Ende nicht \"$said\""
done
{ grep -q "\[dialog\]" "$installed/Lisquor.ini" &&
    grep -q "^port=$port" "$installed/Lisquor.ini"; } ||
    fail "Lisquor.ini nicht beim Ende geschrieben: $(cat "$installed/Lisquor.ini")"
(cd "$folder" && find . -type f | LC_ALL=C sort) >"$work/zip-files"
(cd "$installed" && find . -type f ! -name uninstall.exe ! -name Lisquor.ini \
    ! -name 'Mondrel.log*' ! -name 'Mondrel.capture*' ! -name Mondrel.xml | LC_ALL=C sort) \
    >"$work/installed-files"
[ ! -e "$installed/stubborn_connector.exe" ] || fail "das Programm nur der älteren Version bleibt"
diff -u "$work/zip-files" "$work/installed-files" >&2 ||
    fail "nach dem Update sind andere Programmdateien installiert als im Zip"
(cd "$installed" && sha1sum -c --quiet "$work/user-files") ||
    fail "Dateien des Benutzers verändert"
shown=$(in_wine "$installed/mondrel-connector.exe" --version | tr -d '\r')
expected="Mondrel Connector $version"
[ "$shown" = "$expected" ] || fail "der installierte Connector zeigt \"$shown\""
startMenu="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
for link in "Mondrel Connector" "Virtuelle Anzeigetafel"; do
    [ -f "$startMenu/$link.lnk" ] || fail "Startmenü-Eintrag \"$link\" fehlt"
done
# Windows has no pseudo-terminal: the virtual board from the Start menu listens on loopback.
strings -e l "$startMenu/Virtuelle Anzeigetafel.lnk" | grep -qx -- '--listen 127.0.0.1:4001' ||
    fail "\"Virtuelle Anzeigetafel\" startet die Tafel nicht mit --listen 127.0.0.1:4001"
in_wine reg query "$key" | tr -d '\r' >"$work/key"
for value in DisplayName DisplayVersion Publisher DisplayIcon UninstallString \
    QuietUninstallString NoModify NoRepair EstimatedSize; do
    grep -q "^ *$value " "$work/key" || fail "Deinstallationsschlüssel ohne $value"
done
grep -q "DisplayVersion *REG_SZ *$version\$" "$work/key" || fail "DisplayVersion nicht $version"
echo "Aktualisiert auf $shown: Connector sauber beendet, Programme ersetzt, das alte entfernt," \
    "Dateien des Benutzers, Startmenü-Einträge und Deinstallationsschlüssel da"

# The uninstaller over the running connector ends it the same way first.
in_wine "$installed/uninstall.exe" /S || fail "der Deinstaller endet mit $?"
wait_for 60 job_ended "$newConnector" ||
    fail "der Deinstaller beendet den laufenden Connector nicht"
status=0
wait "$newConnector" || status=$?
[ "$status" -eq 0 ] || fail "der Connector endete beim Deinstallieren mit $status"
[ "$(grep -c "Abmeldung beim Server gesendet" "$log")" -eq 2 ] ||
    fail "der Connector meldete sich beim Deinstallieren nicht ab"
grep -q "meldet sich ab" "$work/statsim.log" || fail "der Simulator erhielt keine Abmeldung"
in_wine taskkill /f /im mondrel-statsim.exe >/dev/null 2>&1 || true
wait "$statsim" || true
timeout 60 wineserver -w
left=$(cd "$installed" && find . -mindepth 1 | sed 's|^\./||' | sort | tr '\n' ' ')
[ "$left" = "$(printf '%s\n' "${userFiles[@]}" | sort | tr '\n' ' ')" ] ||
    fail "nach dem Deinstallieren bleibt \"$left\" statt nur der Dateien des Benutzers"
grep -q "^port=$port" "$installed/Lisquor.ini" || fail "Lisquor.ini verändert"
for link in "Mondrel Connector" "Virtuelle Anzeigetafel"; do
    [ ! -e "$startMenu/$link.lnk" ] || fail "Startmenü-Eintrag \"$link\" bleibt"
done
status=0
in_wine reg query "$key" >/dev/null 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "der Deinstallationsschlüssel bleibt"
echo "Deinstalliert über dem laufenden Connector: er meldete sich ab; Programm, Einträge und" \
    "Schlüssel entfernt, Einstellungen, Logs, Mitschnitte und XML bleiben"
echo "Windows-Pakete in Ordnung ($((SECONDS - started)) s)"
