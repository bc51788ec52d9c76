#!/usr/bin/env bash
# Makes the bundled Torivane sample: the fonts (make_sample.py), then one
# revision file per face with kanafix-tool build, then the host folder's
# signed manifest with kanafix-tool seal and the sample's test key.
#
#   samples/make_sample.sh [KANAFIX_TOOL]
#
# KANAFIX_TOOL defaults to build/src/tool/kanafix-tool (run ./run.sh or
# scripts/build.sh build first). The output is the same, byte for byte, on
# every run, except the signature: ECDSA signs with a fresh random number
# each time (every one of them verifies).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=${1:-$here/../build/src/tool/kanafix-tool}
if [[ ! -x $tool ]]; then
  echo "make_sample.sh: no kanafix-tool at $tool; build the project first" >&2
  exit 1
fi

/usr/bin/python3 "$here/make_sample.py" "$here"
mkdir -p "$here/host"
for installed in "$here"/installed/N-QRZ*.otf; do
  name=$(basename "$installed" .otf)
  "$tool" build "$installed" "$here/revised/$name.otf" -o "$here/host/$name.krv"
done
# The manifest pins each revision file and the revised font it must make;
# the key is the sample's TEST key, never one to sign a release with.
"$tool" seal --key "$here/keys/sample-signing-key.pem" --fonts "$here/revised" --release 1 --expires 2099-12-31 \
  "$here/host" >/dev/null
"$tool" verify --host "$here/host" >/dev/null
