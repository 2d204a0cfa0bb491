#!/usr/bin/env bash
# Signs a Windows program or installer in place with Authenticode (osslsigncode, SHA-256): the
# certificate and its key from the PKCS#12 file MONDREL_SIGN_PFX, its password from the file
# MONDREL_SIGN_PASSWORD_FILE, and a timestamp from the server MONDREL_SIGN_TIMESTAMP_URL when
# that is set (without one the signature holds only as long as the certificate is valid).
#
#   sign.sh FILE
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "Aufruf: sign.sh <Datei>" >&2
    exit 2
fi
timestamp=()
if [ -n "${MONDREL_SIGN_TIMESTAMP_URL:-}" ]; then
    timestamp=(-ts "$MONDREL_SIGN_TIMESTAMP_URL")
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
osslsigncode sign -pkcs12 "$MONDREL_SIGN_PFX" -readpass "$MONDREL_SIGN_PASSWORD_FILE" \
    -h sha256 -n "Mondrel Connector" "${timestamp[@]}" -in "$1" -out "$work/signed" \
    >"$work/output" 2>&1 || {
    echo "sign.sh: $1 nicht signiert:" >&2
    cat "$work/output" >&2
    exit 1
}
# Written over the file, not moved: the file keeps its place and mode.
cat "$work/signed" >"$1"
