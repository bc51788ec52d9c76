# Pieces shared by the end-to-end runs of the Windows programs under wine
# (sourced): what the revised fonts must be, and the check of a revised font.

# The revised font the Linux build's kanafix-tool makes from an installed
# copy and its revision file:  e2e_expected_font LINUX-TOOL INSTALLED REVISION OUT
e2e_expected_font() {
  local said
  said=$("$1" apply "$2" "$3" -o "$4" 2>&1 >/dev/null) || { echo "$said" >&2; return 1; }
}

# True when FONT holds exactly the bytes of EXPECTED and was last written at
# 2010-12-01 00:00:00 local time (wine keeps the host's time zone):
#   e2e_check_revised FONT EXPECTED
e2e_check_revised() {
  local font=$1 expected=$2 want got
  if ! cmp -s "$font" "$expected"; then
    echo "not the expected bytes: $font" >&2
    return 1
  fi
  want=$(date -d '2010-12-01 00:00:00' +%s)
  got=$(stat -c %Y "$font")
  if [[ "$got" != "$want" ]]; then
    echo "write time $(date -d "@$got" '+%F %T') instead of 2010-12-01 00:00:00: $font" >&2
    return 1
  fi
}

# The signed manifest of a host folder and its signature, beside the
# revision files.
E2E_MANIFEST=kanafix-manifest.txt
E2E_SIGNATURE=kanafix-manifest.sig

# Inverts the lowest bit of the byte at OFFSET of FILE, in place:
#   e2e_flip_bit FILE OFFSET
e2e_flip_bit() {
  local file=$1 offset=$2 byte
  byte=$(od -An -tu1 -j "$offset" -N1 "$file" | tr -d ' ')
  [[ -n "$byte" ]] || { echo "no byte $offset in $file" >&2; return 1; }
  printf "\\$(printf '%03o' $((byte ^ 1)))" | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}

# Changes one bit of the SHA-256 at the end of the first line of MANIFEST
# that starts with WORD, so that the line is still well-formed (its last hex
# digit that stays one when its lowest bit flips): what a signature alone
# must catch.   e2e_change_digest MANIFEST WORD
e2e_change_digest() {
  /usr/bin/python3 - "$1" "$2" <<'PYTHON'
import sys

path, word = sys.argv[1], sys.argv[2].encode() + b" "
data = bytearray(open(path, "rb").read())
start = 0 if data.startswith(word) else data.index(b"\n" + word) + 1
at = data.index(b"\n", start) - 1
while chr(data[at]) not in "0123456789bcde":
    at -= 1
data[at] ^= 1
open(path, "wb").write(data)
PYTHON
}
