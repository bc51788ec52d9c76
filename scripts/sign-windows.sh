#!/usr/bin/env bash
# Signs Windows programs in place (Authenticode, SHA-256) with Debian's
# osslsigncode, so that Windows names the vendor as their publisher:
#   scripts/sign-windows.sh FILE.exe...
# The vendor's code-signing certificate comes from the environment, either
#   KANAFIX_SIGN_PKCS12          a PKCS#12 file with the certificate, its
#                                chain and the private key, and
#   KANAFIX_SIGN_PASSWORD_FILE   the file that holds its password (if any),
# or
#   KANAFIX_SIGN_CERT            the certificate and its chain (PEM or DER),
#   KANAFIX_SIGN_KEY             its private key.
#   KANAFIX_SIGN_TIMESTAMP_URL   an RFC 3161 time-stamp server (a release
#                                should name one: the signature then stays
#                                valid after the certificate expires).
# Without a time-stamp server the signing time is SOURCE_DATE_EPOCH (or the
# last commit's time): the same programs and key sign to the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."

(($#)) || { echo "usage: scripts/sign-windows.sh FILE.exe..." >&2; exit 64; }
command -v osslsigncode >/dev/null || { echo "sign-windows: osslsigncode is not installed" >&2; exit 1; }
if [[ -n ${KANAFIX_SIGN_PKCS12:-} ]]; then
  credentials=(-pkcs12 "$KANAFIX_SIGN_PKCS12")
  if [[ -n ${KANAFIX_SIGN_PASSWORD_FILE:-} ]]; then
    credentials+=(-readpass "$KANAFIX_SIGN_PASSWORD_FILE")
  fi
elif [[ -n ${KANAFIX_SIGN_CERT:-} && -n ${KANAFIX_SIGN_KEY:-} ]]; then
  credentials=(-certs "$KANAFIX_SIGN_CERT" -key "$KANAFIX_SIGN_KEY")
else
  echo "sign-windows: no certificate (KANAFIX_SIGN_PKCS12, or KANAFIX_SIGN_CERT and KANAFIX_SIGN_KEY)" >&2
  exit 1
fi
if [[ -n ${KANAFIX_SIGN_TIMESTAMP_URL:-} ]]; then
  when=(-ts "$KANAFIX_SIGN_TIMESTAMP_URL")
else
  when=(-time "${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 1291161600)}")
fi

for program in "$@"; do
  signed=$(mktemp "$program.signing.XXXXXX")
  rm -f "$signed"  # osslsigncode writes a file of its own
  if ! osslsigncode sign "${credentials[@]}" "${when[@]}" -h sha256 -n Kanafix \
      -in "$program" -out "$signed" >/dev/null; then
    rm -f "$signed"
    echo "sign-windows: $program could not be signed" >&2
    exit 1
  fi
  chmod --reference="$program" "$signed"
  mv -f "$signed" "$program"
done
