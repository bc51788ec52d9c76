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
