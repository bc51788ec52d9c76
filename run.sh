#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on the bundled
# Torivane sample: the sample's revision files go into the `host` folder
# beside the built wizard, the sample's installed fonts are copied fresh into
# scratch/fonts, and the wizard starts (as root, as its rights check requires).
# Without a display the unattended command-line revision runs on the same
# sample instead and prints what it did.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
scripts/build.sh build --target kanafix_programs

wizard=build/src/app/Kanafix
tool=build/src/tool/kanafix-tool
host=build/src/app/host
fonts=$PWD/scratch/fonts

rm -rf "$host" "$fonts"
mkdir -p "$host" "$fonts"
cp samples/host/N-QRZ* "$host/"
cp samples/installed/N-QRZ*.otf "$fonts/"

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  as_root=(sudo --preserve-env=DISPLAY,XAUTHORITY,WAYLAND_DISPLAY,XDG_RUNTIME_DIR)
fi

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -x "$wizard" ]]; then
  # The wizard searches every fixed drive, this checkout included: the
  # sample's own installed fonts would be revised along with scratch/fonts.
  # They are put back as they were when the wizard ends. The copy is kept in
  # an archive, where the search cannot find it as fonts.
  keep=$(mktemp -d)
  tar -cf "$keep/installed.tar" samples/installed
  trap 'tar -xf "$keep/installed.tar" && rm -rf "$keep"' EXIT
  echo "Sample fonts to revise: $fonts"
  echo "Starting the wizard; it searches every fixed drive, scratch/fonts included."
  "${as_root[@]}" "$wizard"
  exit 0
fi

# The facts of each scratch font that the revision changes or keeps.
show_fonts() {
  for font in "$fonts"/*.otf; do
    echo "$font"
    "$tool" inspect "$font" | grep -E '^(head fontRevision|fifth name record|record 13)' | sed 's/^/    /'
  done
}

echo "No display: running the unattended revision on the sample instead."
echo
echo "== Before =="
show_fonts
echo
echo "== kanafix-tool revise --host $host --yes $fonts =="
status=0
"${as_root[@]}" "$tool" revise --host "$host" --yes "$fonts" || status=$?
echo
echo "== After =="
show_fonts
exit "$status"
