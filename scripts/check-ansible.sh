#!/usr/bin/env bash
# Checks the example playbooks in contrib/ansible: the syntax of both (Linux
# and Windows hosts), then runs of the Linux one against this machine with
# the local connection, on copies of the bundled sample in a scratch folder:
# - a --check run previews (reported changed, nothing touched, the dry run's
#   JSON collected), with the copied tool and, when the build has made it,
#   with the kanafix-tool package;
# - the font folders searched by default are those that exist and are
#   folders, never a link and never every drive;
# - a run revises (changed, fc-cache runs), the next finds nothing left
#   (unchanged, no fc-cache);
# - a run where a later font fails after earlier ones were revised is both
#   changed and failed, and still runs fc-cache;
# - every drive together with explicit folders is refused.
# scripts/check-ansible.sh [BUILD_DIR]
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

become=true
[[ $(id -u) -eq 0 ]] && become=false  # root already: no sudo needed
results=$scratch/results
# run [EXTRA ANSIBLE-PLAYBOOK ARGUMENTS...]: the copied tool and the sample's
# revision files; folders to search come with the arguments.
run() {
  ansible-playbook -i "$inventory" "$playbook" \
    -e ansible_become="$become" -e kanafix_install=copy \
    -e kanafix_tool="$PWD/$build/src/tool/kanafix-tool" -e kanafix_host_folder="$PWD/samples/host" \
    -e kanafix_dir="$scratch/installed" -e kanafix_backup="$scratch/backup" -e kanafix_results="$results" "$@"
}
# The extra variable that makes the folders given the ones searched.
roots() { printf '{"kanafix_roots": [%s]}' "$(printf '"%s",' "$@" | sed 's/,$//')"; }
# The JSON the last run collected: json EXPRESSION (of d, the document) must hold.
json() {
  /usr/bin/python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); sys.exit(0 if eval(sys.argv[2]) else 1)' \
    "$results/localhost.json" "$1"
}
recap() { grep -q "localhost *: ok=[0-9]* *changed=$2 .*failed=$3 " <<<"$1"; }
# What the default callback printed for the task named $2: ok, changed or skipping.
task_outcome() {
  /usr/bin/python3 -c '
import re, sys
match = re.search(r"TASK \[" + re.escape(sys.argv[1]) + r"\][^\n]*\n+(\w+):", sys.stdin.read())
print(match.group(1) if match else "absent")' "$2" <<<"$1"
}
fonts_of() { mkdir -p "$1"; cp samples/installed/N-QRZ*.otf "$1/"; }
fc_task='Let running programs see the revised fonts'

fonts=$scratch/fonts
fonts_of "$fonts"
before=$(sha256sum "$fonts"/*.otf)

# --check: the dry run, nothing installed, nothing revised.
preview=$(run --check -e "$(roots "$fonts")") || fail "the --check run failed: $preview"
recap "$preview" '[1-9][0-9]*' 0 || fail "the --check run did not report the change it would make: $preview"
[[ $(sha256sum "$fonts"/*.otf) == "$before" && ! -e $scratch/installed && ! -e $scratch/backup ]] ||
  fail "the --check run changed something"
json 'd["dryRun"] and [f["status"] for f in d["fonts"]] == ["would-revise"] * 2' ||
  fail "the --check run's JSON is not the dry run of two fonts"
[[ $(task_outcome "$preview" "$fc_task") == skipping ]] || fail "the --check run ran fc-cache: $preview"
package=$(ls "$build"/package/kanafix-tool_*.deb 2>/dev/null | head -1 || true)
if [[ -n $package ]]; then
  preview=$(run --check -e kanafix_install=deb -e kanafix_package="$PWD/$package" -e "$(roots "$fonts")") ||
    fail "the --check run with the package failed: $preview"
  recap "$preview" '[1-9][0-9]*' 0 || fail "the --check run with the package did not report the change: $preview"
  json '[f["status"] for f in d["fonts"]] == ["would-revise"] * 2' ||
    fail "the --check run with the package did not preview two fonts"
  [[ $(sha256sum "$fonts"/*.otf) == "$before" ]] || fail "the --check run with the package changed the fonts"
fi

# The default folders: those that exist and are folders, links left out.
mkdir -p "$scratch/system"
fonts_of "$scratch/system/fonts"
ln -s "$scratch/system/fonts" "$scratch/system/link"
preview=$(run --check -e "{\"kanafix_system_roots\": [\"$scratch/system/fonts\", \"$scratch/system/link\", \"$scratch/system/missing\"]}") ||
  fail "the --check run over the default folders failed: $preview"
json "sorted(f['path'].rsplit('/', 1)[0] for f in d['fonts']) == ['$scratch/system/fonts'] * 2" ||
  fail "the default folders were not the existing real folders: $(cat "$results/localhost.json")"
# The preview's scratch folders (ansible's tempfile: ansible.*.kanafix in the
# temporary folder); none may be left behind.
scratch_folders() { find "${TMPDIR:-/tmp}" -maxdepth 1 -name 'ansible.*.kanafix' -print | sort; }
scratch_before=$(scratch_folders)
preview=$(run --check -e "{\"kanafix_system_roots\": [\"$scratch/system/missing\"]}" -e kanafix_user_fonts=false) ||
  fail "the --check run without font folders failed: $preview"
recap "$preview" '[0-9]*' 0 && [[ $(task_outcome "$preview" 'Revise (in --check mode, the dry run)') == absent ]] ||
  fail "a host without font folders was searched: $preview"
[[ $(scratch_folders) == "$scratch_before" ]] ||
  fail "the --check run without font folders left its scratch folder: $(comm -13 <(echo "$scratch_before") <(scratch_folders))"

# A revising run, then one with nothing left.
first=$(run -e "$(roots "$fonts")") || fail "the first run failed: $first"
recap "$first" '[1-9][0-9]*' 0 || fail "the first run changed nothing: $first"
json 'd["result"]["exitCode"] == 0 and d["result"]["revised"] == 2' || fail "the collected JSON does not report two revised fonts"
[[ $(sha256sum "$fonts"/*.otf) != "$before" ]] || fail "the fonts were not revised"
[[ $(task_outcome "$first" "$fc_task") == ok ]] || fail "fc-cache did not run after the revision: $first"
second=$(run -e "$(roots "$fonts")") || fail "the second run failed: $second"
recap "$second" 0 0 || fail "the second run reported a change: $second"
json 'd["result"]["exitCode"] == 0 and d["result"]["found"] == 0' || fail "the second run's JSON does not say that nothing was left"
[[ $(task_outcome "$second" "$fc_task") == skipping ]] || fail "fc-cache ran though nothing changed"

# Two fonts fail and the run goes on past them: their folder takes no new
# file (immutable), so neither can be replaced; the other two are revised.
fonts_of "$scratch/a"
fonts_of "$scratch/b"
chattr +i "$scratch/b"
partial=$(run -e "$(roots "$scratch/a" "$scratch/b")") && { chattr -i "$scratch/b"; fail "the run with a failing font did not fail: $partial"; }
chattr -i "$scratch/b"
recap "$partial" 1 1 || fail "the run with a failing font was not both changed and failed: $partial"
json 'd["result"]["exitCode"] == 24 and d["result"]["revised"] == 2 and d["result"]["failed"] == 2' ||
  fail "the failing run's JSON does not report two revised and the failure: $(cat "$results/localhost.json")"
[[ $(task_outcome "$partial" "$fc_task") == ok ]] || fail "fc-cache did not run after a partly failed run: $partial"

# Every drive is a choice of its own, never mixed with folders.
refused=$(run --check -e kanafix_every_drive=true -e "$(roots "$fonts")") && fail "every drive with folders was accepted"
grep -q 'kanafix_every_drive and kanafix_roots exclude each other' <<<"$refused" || fail "the refusal does not say why: $refused"
echo "ansible: syntax; previews; default folders; a changing, an unchanged and a partly failed run on localhost"
