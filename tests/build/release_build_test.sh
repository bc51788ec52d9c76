#!/usr/bin/env bash
# A release build, built for real: configured with KANAFIX_RELEASE and a
# throw-away vendor key made here, only kanafix-tool built. The configure
# step refuses a key file holding the private key and the sample's test key;
# the built tool refuses an unsigned host folder and one signed with the
# public test key (exit 22, naming the key), and takes one sealed with the
# vendor's key as verified.
#   tests/build/release_build_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work=$2
build=$work/build
mkdir -p "$work"
fail() { echo "release build: $*" >&2; exit 1; }

keys=$work/keys
rm -rf "$keys" "$work/case"
mkdir -p "$keys"
openssl ecparam -name prime256v1 -genkey -noout 2>/dev/null | openssl pkey -out "$keys/vendor-private.pem"
openssl pkey -in "$keys/vendor-private.pem" -pubout -out "$keys/vendor-public.pem"
vendor_id=$(openssl pkey -pubin -in "$keys/vendor-public.pem" -outform DER | sha256sum | cut -d' ' -f1)
sample_id=$(openssl pkey -pubin -in "$source_dir/samples/keys/sample-public-key.pem" -outform DER | sha256sum | cut -d' ' -f1)

# The same compiler settings as scripts/build.sh: unchanged files come from
# ccache.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$source_dir" CCACHE_NOHASHDIR=true
fi
configure() {
  cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
    -DKANAFIX_WITH_UI=OFF -DKANAFIX_WITH_BENCH=OFF -DKANAFIX_RELEASE=ON -DKANAFIX_REQUIRE_SIGNED_HOST=ON \
    -DKANAFIX_TRUSTED_KEYS="$1" >"$work/configure.log" 2>&1
}
joined() { tr -s ' \n' '  ' <"$work/configure.log"; }

! configure "$keys/vendor-private.pem" || fail "configured with a private key in the key file"
joined | grep -qF "holds a private key" || fail "the private key was not named: $(cat "$work/configure.log")"
! configure "$source_dir/samples/keys/sample-public-key.pem" || fail "configured with the sample's test key"
joined | grep -qF "names the bundled sample's public test key ($sample_id)" ||
  fail "the test key was not named: $(cat "$work/configure.log")"
configure "$keys/vendor-public.pem" || fail "did not configure with the vendor's key: $(cat "$work/configure.log")"
joined | grep -qF "Trusted key vendor-public.pem: $vendor_id" || fail "the key id was not printed: $(cat "$work/configure.log")"
cmake --build "$build" --target kanafix-tool >"$work/build.log" 2>&1 || fail "did not build: $(tail -20 "$work/build.log")"
tool=$build/src/tool/kanafix-tool

version=$("$tool" --version)
! grep -qi "test" <<<"$version" || fail "the release build calls itself a test build: $version"
grep -qF "vendor-public.pem (SHA-256 of the key: $vendor_id)" <<<"$version" || fail "--version does not name the key: $version"

# The release build keeps the machine's own state folder (no test override):
# only searches run here, which read it and never write it.
state_override=$(strings "$tool" | grep -c KANAFIX_STATE_FOLDER || true)
[[ $state_override -eq 0 ]] || fail "the release build lets KANAFIX_STATE_FOLDER move the state folder"

# A root with the sample's installed fonts, and a host folder per case.
case_dir=$work/case
mkdir -p "$case_dir/root"
cp "$source_dir"/samples/installed/N-QRZ*.otf "$case_dir/root/"
host_with() {  # NAME FILES...: a host folder holding FILES
  local host=$case_dir/$1
  shift
  mkdir -p "$host"
  cp "$@" "$host/"
  echo "$host"
}
json_holds() {  # JSON PYTHON-EXPRESSION over d
  /usr/bin/python3 -c 'import json, sys; d = json.loads(sys.argv[1]); sys.exit(0 if eval(sys.argv[2]) else 1)' "$1" "$2"
}

unsigned=$(host_with unsigned "$source_dir"/samples/host/N-QRZ*)
status=0
out=$("$tool" search -q --host "$unsigned" "$case_dir/root" 2>&1) || status=$?
[[ $status -eq 22 ]] || fail "an unsigned folder: exit $status, not 22: $out"
grep -qF "this build takes only a signed host folder" <<<"$out" || fail "an unsigned folder: no reason: $out"

test_key=$(host_with test-key "$source_dir"/samples/host/*)
status=0
out=$("$tool" search -q --host "$test_key" "$case_dir/root" 2>&1) || status=$?
[[ $status -eq 22 ]] || fail "a folder signed with the test key: exit $status, not 22: $out"
grep -qF "signed with the public test key, which this build does not trust (key $sample_id)" <<<"$out" ||
  fail "a folder signed with the test key: not named: $out"
status=0
out=$("$tool" search --json --host "$test_key" "$case_dir/root" 2>/dev/null) || status=$?
json_holds "$out" "d['verified'] is False and d['testKey'] is True and d['signer']['keyId'] == '$sample_id'" ||
  fail "a folder signed with the test key: JSON: $out"

vendor=$(host_with vendor "$source_dir"/samples/host/N-QRZ*)
"$tool" seal --key "$keys/vendor-private.pem" --release 1 --expires 2099-12-31 --old-fonts "$source_dir/samples/installed" \
  --fonts "$source_dir/samples/revised" "$vendor" >/dev/null || fail "seal with the vendor's key failed"
out=$("$tool" search --json --host "$vendor" "$case_dir/root" 2>"$work/err") || fail "the vendor's folder: $(cat "$work/err")"
json_holds "$out" "d['verified'] and not d['testKey'] and d['signer'] == {'keyId': '$vendor_id', 'keyFile': 'vendor-public.pem'} and len(d['fonts']) == 2 and all(f['verified'] for f in d['fonts'])" ||
  fail "the vendor's folder is not verified: $out"
[[ ! -s $work/err ]] || fail "the vendor's folder gave warnings: $(cat "$work/err")"
echo "release build: private and test keys refused at configure; unsigned and test-key folders refused; the vendor's verified"
