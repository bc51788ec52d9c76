#!/usr/bin/env bash
# The build's key step (cmake/TrustedKeys.cmake) takes exactly one P-256
# public key per file: a file holding any private key, a key of another type
# or curve, or two keys is refused; a good key's id is printed and only its
# public key is compiled in. A release build refuses the sample's test key
# and a build that does not require a signed host folder.
#   tests/build/trusted_keys_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
sample=$source_dir/samples/keys/sample-public-key.pem
failures=0

openssl ecparam -name prime256v1 -genkey -noout 2>/dev/null | openssl pkey -out p256-private.pem
openssl pkey -in p256-private.pem -pubout -out p256.pem
cat p256-private.pem p256.pem > public-and-private.pem
openssl ecparam -name prime256v1 -genkey -noout -out ec-private.pem 2>/dev/null
openssl ecparam -name secp384r1 -genkey -noout 2>/dev/null | openssl pkey -pubout -out p384.pem
openssl genpkey -algorithm ed25519 2>/dev/null | openssl pkey -pubout -out ed25519.pem
openssl ecparam -name prime256v1 -genkey -noout 2>/dev/null | openssl pkey -pubout -out second.pem
cat p256.pem second.pem > two-keys.pem
{ echo "vendor key, made for the release"; cat p256.pem; } > commented.pem
p256_id=$(openssl pkey -pubin -in p256.pem -outform DER | sha256sum | cut -d' ' -f1)
sample_id=$(openssl pkey -pubin -in "$sample" -outform DER | sha256sum | cut -d' ' -f1)

# key_step NAME EXPECT(ok|fail) EXPECTED-TEXT KEYS [cmake -D options...]
key_step() {
  local name=$1 expect=$2 text=$3 keys=$4
  shift 4
  local status=0
  rm -rf out
  cmake -DKANAFIX_TRUSTED_KEYS="$keys" -DSAMPLE_KEY="$sample" -DOUTPUT="$scratch/out/trusted_key_list.inc" "$@" \
    -P "$source_dir/tests/build/trusted_key_list.cmake" >log 2>&1 || status=$?
  if [[ $expect == ok && $status -ne 0 ]] || [[ $expect == fail && $status -eq 0 ]]; then
    echo "FAIL: $name: the key step ended with $status: $(cat log)"; failures=$((failures + 1)); return
  fi
  # CMake wraps its messages: compare with the lines joined.
  if ! tr -s ' \n' '  ' <log | grep -qF -- "$text"; then
    echo "FAIL: $name: no '$text' in: $(cat log)"; failures=$((failures + 1))
  fi
}

key_step "a private key beside the public key" fail "holds a private key" "$scratch/public-and-private.pem"
key_step "an EC private key alone" fail "holds a private key" "$scratch/ec-private.pem"
key_step "a P-384 key" fail "is not a P-256 (prime256v1) public key" "$scratch/p384.pem"
key_step "an Ed25519 key" fail "is not a P-256 (prime256v1) public key" "$scratch/ed25519.pem"
key_step "two keys in one file" fail "exactly one PEM public key" "$scratch/two-keys.pem"
key_step "no such file" fail "no such file" "$scratch/absent.pem"
key_step "a P-256 public key" ok "Trusted key p256.pem: $p256_id" "$scratch/p256.pem"
key_step "the sample's key is the test key" ok "Trusted key sample-public-key.pem: $sample_id (the public test key)" "$sample"
key_step "a release build with the sample's key" fail "names the bundled sample's public test key" \
  "$sample;$scratch/p256.pem" -DKANAFIX_RELEASE=ON -DKANAFIX_REQUIRE_SIGNED_HOST=ON
key_step "a release build that takes unsigned folders" fail "needs -DKANAFIX_REQUIRE_SIGNED_HOST=ON" \
  "$scratch/p256.pem" -DKANAFIX_RELEASE=ON
key_step "a release build with the vendor's key" ok "Trusted key p256.pem: $p256_id" \
  "$scratch/p256.pem" -DKANAFIX_RELEASE=ON -DKANAFIX_REQUIRE_SIGNED_HOST=ON

# What is compiled in is the key alone, in openssl's own form: not the
# comment around it in the file.
key_step "a key file with a comment" ok "Trusted key commented.pem: $p256_id" "$scratch/commented.pem"
if grep -q "made for the release" out/trusted_key_list.inc || ! grep -qF "\"$p256_id\"" out/trusted_key_list.inc; then
  echo "FAIL: the compiled-in list holds more than the key, or not its id: $(cat out/trusted_key_list.inc)"
  failures=$((failures + 1))
fi

[[ $failures -eq 0 ]] && echo "the key step: every case as expected"
exit "$failures"
