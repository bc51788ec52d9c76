#!/usr/bin/env bash
# Checks the example playbooks in contrib/ansible: the syntax of both (Linux
# and Windows hosts), then a run of the Linux one against this machine with
# the local connection, on a copy of the bundled sample in a scratch folder: the first run revises (changed), the second
# finds nothing left (unchanged), and each leaves the tool's JSON on the
# controller. scripts/check-ansible.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
playbook=contrib/ansible/kanafix-revise.yml
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "check-ansible: $*" >&2; exit 1; }

export ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_LOCAL_TEMP="$scratch/ansible-local" \
       ANSIBLE_REMOTE_TEMP="$scratch/ansible-remote"
inventory=$scratch/inventory
echo "localhost ansible_connection=local ansible_python_interpreter=/usr/bin/python3" >"$inventory"
ansible-playbook -i "$inventory" --syntax-check "$playbook" >/dev/null

# The Windows play's modules come from the ansible.windows collection, which
# Debian ships in its `ansible` package. Without it, the syntax check finds
# the modules in stand-ins of the same names: it never reads a module's
# options, so the play is checked the same way.
if ! /usr/bin/python3 -c 'import ansible_collections.ansible.windows' 2>/dev/null; then
  stand_in=$scratch/collections/ansible_collections/ansible/windows
  mkdir -p "$stand_in/plugins/modules" "$stand_in/meta"
  echo 'requires_ansible: ">=2.12"' >"$stand_in/meta/runtime.yml"
  for module in $(grep -o 'ansible\.windows\.win_[a-z_]*' contrib/ansible/kanafix-revise-windows.yml | sort -u); do
    printf '#!powershell\n' >"$stand_in/plugins/modules/${module##*.}.ps1"
  done
  export ANSIBLE_COLLECTIONS_PATH=$scratch/collections
fi
ansible-playbook -i "$inventory" --syntax-check contrib/ansible/kanafix-revise-windows.yml >/dev/null

mkdir -p "$scratch/fonts"
cp samples/installed/N-QRZ*.otf "$scratch/fonts/"
before=$(sha256sum "$scratch"/fonts/*.otf)
become=true
[[ $(id -u) -eq 0 ]] && become=false  # root already: no sudo needed
run() {
  ansible-playbook -i "$inventory" "$playbook" \
    -e ansible_become="$become" \
    -e kanafix_tool="$PWD/$build/src/tool/kanafix-tool" -e kanafix_host_folder="$PWD/samples/host" \
    -e kanafix_dir="$scratch/installed" -e "{\"kanafix_roots\": [\"$scratch/fonts\"]}" \
    -e kanafix_backup="$scratch/backup" -e kanafix_results="$scratch/results"
}
first=$(run) || fail "the first run failed: $first"
grep -q 'localhost *: ok=[0-9]* *changed=[1-9]' <<<"$first" || fail "the first run changed nothing: $first"
/usr/bin/python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); sys.exit(0 if d["result"]["exitCode"] == 0 and d["result"]["revised"] == 2 else 1)' \
  "$scratch/results/localhost.json" || fail "the collected JSON does not report two revised fonts"
[[ $(sha256sum "$scratch"/fonts/*.otf) != "$before" ]] || fail "the fonts were not revised"
second=$(run) || fail "the second run failed: $second"
grep -q 'localhost *: ok=[0-9]* *changed=0 ' <<<"$second" || fail "the second run reported a change: $second"
/usr/bin/python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); sys.exit(0 if d["result"]["exitCode"] == 14 else 1)' \
  "$scratch/results/localhost.json" || fail "the second run's JSON does not say that nothing was left"
echo "ansible: syntax, a changing run and an unchanged run on localhost"
