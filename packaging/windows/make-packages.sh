#!/usr/bin/env bash
# Makes the two Windows packages from the cross-built programs: a portable zip (one folder
# with the programs, the DLLs they load and the Qt plugins) and an NSIS installer for the
# current user. The DLLs are found from the programs' imports, one after another, in the
# given folders; what none of them holds is left to Windows itself. The image-format plugins
# are those of the pictures the programs carry among their Qt resources (PNG needs none).
#
#   make-packages.sh --version 1.1.0.34 --out DIR --dlls DIR [--dlls DIR...]
#                    --plugins DIR [--plugin platforms/qwindows.dll...]
#                    [--icon FILE.ico] [--fast] PROGRAM.exe...
#
# --fast stores the files without compressing them (for tests that only need the packages'
# contents and behaviour).
#
# OBJDUMP and MAKENSIS name the tools when they are not x86_64-w64-mingw32-objdump and
# makensis on the path. With MONDREL_SIGN_PFX (a PKCS#12 file with the certificate and its
# key) and MONDREL_SIGN_PASSWORD_FILE (a file holding its password) the programs, the
# installer and its uninstaller are signed (sign.sh), with a timestamp from
# MONDREL_SIGN_TIMESTAMP_URL when that is set.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
makensis=${MAKENSIS:-makensis}
version=
out=
pluginRoot=
icon=
fast=
dllDirs=()
plugins=()
programs=()
while [ $# -gt 0 ]; do
    case "$1" in
        --version) version=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        --dlls) dllDirs+=("$2"); shift 2 ;;
        --plugins) pluginRoot=$2; shift 2 ;;
        --plugin) plugins+=("$2"); shift 2 ;;
        --icon) icon=$2; shift 2 ;;
        --fast) fast=1; shift ;;
        -*) echo "make-packages: unknown option $1" >&2; exit 2 ;;
        *) programs+=("$1"); shift ;;
    esac
done
if [ -z "$version" ] || [ -z "$out" ] || [ ${#dllDirs[@]} -eq 0 ] || [ -z "$pluginRoot" ] ||
    [ ${#programs[@]} -eq 0 ]; then
    sed -n '8,10s/^# \{0,1\}//p' "$0" >&2
    exit 2
fi

sign=
if [ -n "${MONDREL_SIGN_PFX:-}${MONDREL_SIGN_PASSWORD_FILE:-}" ]; then
    for file in "${MONDREL_SIGN_PFX:-}" "${MONDREL_SIGN_PASSWORD_FILE:-}"; do
        [ -f "$file" ] || {
            echo "make-packages: to sign, MONDREL_SIGN_PFX and MONDREL_SIGN_PASSWORD_FILE" \
                "must both name files (\"$file\" is none)" >&2
            exit 1
        }
    done
    sign=$here/sign.sh
fi

name=mondrel-connector-$version-windows-x64
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
folder=$stage/$name
mkdir -p "$folder"

# The DLL of that name (Windows compares names without case) in the first folder that has it.
find_dll() {
    local dir found
    for dir in "${dllDirs[@]}"; do
        found=$(find "$dir" -maxdepth 1 -type f -iname "$1" -print -quit)
        if [ -n "$found" ]; then
            echo "$found"
            return
        fi
    done
}

# Copies what a program or DLL imports, and what those import, beside the programs.
queue=()
deploy_imports() {
    local dll source
    for dll in $("$objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
        source=$(find_dll "$dll")
        [ -n "$source" ] || continue
        [ -e "$folder/$(basename "$source")" ] && continue
        cp "$source" "$folder/"
        queue+=("$folder/$(basename "$source")")
    done
}

for program in "${programs[@]}"; do
    cp "$program" "$folder/"
    [ -z "$sign" ] || "$sign" "$folder/$(basename "$program")"
    queue+=("$folder/$(basename "$program")")
done
# Qt keeps a resource's name as UTF-16 (big-endian) text in the program.
for program in "${programs[@]}"; do
    for suffix in $(strings -e b -n 5 "$program" | sed -n 's/.*\.\([A-Za-z]*\)$/\L\1/p' | sort -u); do
        case "$suffix" in
            ico) plugins+=(imageformats/qico.dll) ;;
            gif) plugins+=(imageformats/qgif.dll) ;;
            jpg | jpeg) plugins+=(imageformats/qjpeg.dll) ;;
            svg) plugins+=(imageformats/qsvg.dll iconengines/qsvgicon.dll) ;;
        esac
    done
done
mapfile -t plugins < <(printf '%s\n' "${plugins[@]}" | sort -u)
for plugin in "${plugins[@]}"; do
    [ -f "$pluginRoot/$plugin" ] || {
        echo "make-packages: the plugin $plugin is needed but not in $pluginRoot" >&2
        exit 1
    }
    mkdir -p "$folder/$(dirname "$plugin")"
    cp "$pluginRoot/$plugin" "$folder/$plugin"
    queue+=("$folder/$plugin")
done
while [ ${#queue[@]} -gt 0 ]; do
    next=${queue[0]}
    queue=("${queue[@]:1}")
    deploy_imports "$next"
done

mkdir -p "$out"
out=$(cd "$out" && pwd)
zip=$out/$name.zip
setup=$out/mondrel-connector-$version-setup.exe
rm -f "$zip" "$setup"
zipLevel=-9
[ -z "$fast" ] || zipLevel=-0
(cd "$stage" && find "$name" | LC_ALL=C sort | zip -q -X "$zipLevel" "$zip" -@)

# The installer's file lists: what it copies, and what its uninstaller deletes (exactly that,
# so that the user's files in the folder stay). Paths inside the folder, as Windows writes them.
installed() {
    if [ "$1" = . ]; then echo "\$INSTDIR"; else echo "\$INSTDIR\\${1//\//\\}"; fi
}
mapfile -t files < <(cd "$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
mapfile -t folders < <(cd "$folder" && find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort)
{
    for dir in . "${folders[@]}"; do
        echo "SetOutPath \"$(installed "$dir")\""
        for file in "${files[@]}"; do
            [ "$(dirname "$file")" = "$dir" ] && echo "File \"$folder/$file\""
        done
    done
    echo "SetOutPath \"$(installed .)\""
} >"$stage/install-files.nsh"
{
    for file in "${files[@]}"; do
        echo "Delete \"$(installed "$file")\""
    done
    for ((i = ${#folders[@]} - 1; i >= 0; i--)); do
        echo "RMDir \"$(installed "${folders[i]}")\""
    done
} >"$stage/uninstall-files.nsh"
# Before they change anything, installer and uninstaller check that no program holds one of
# these files.
for file in "${files[@]}"; do
    echo "!insertmacro CHECK_FREE \"${file//\//\\}\""
done >"$stage/free-checks.nsh"

nsisDefines=(-DVERSION="$version" -DOUTFILE="$setup" -DINSTALL_FILES="$stage/install-files.nsh"
             -DUNINSTALL_FILES="$stage/uninstall-files.nsh" -DFREE_CHECKS="$stage/free-checks.nsh")
[ -n "$icon" ] && nsisDefines+=(-DICON="$(cd "$(dirname "$icon")" && pwd)/$(basename "$icon")")
[ -n "$sign" ] && nsisDefines+=(-DSIGN="$sign")
[ -n "$fast" ] && nsisDefines+=(-DUNCOMPRESSED)
"$makensis" -V2 -INPUTCHARSET UTF8 "${nsisDefines[@]}" "$here/installer.nsi" >&2

echo "$zip"
echo "$setup"
