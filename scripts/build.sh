#!/usr/bin/env bash
# Configures and builds one build folder:
#   scripts/build.sh DIR [cmake options...] [--target TARGET...]
# Without --target, everything is built. Uses ccache when it is installed
# (rebuilds of unchanged files are then quick). A folder configured before
# with another compiler is configured afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
configure=()
build=()
while (($#)); do
  if [[ $1 == --target ]]; then
    build=("$@")
    break
  fi
  configure+=("$1")
  shift
done
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths below the checkout are hashed relative to it, so a second clone
  # (CI's fresh one, a work tree) reuses what this one compiled.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
fi
# CMake keeps the compiler of a folder's first configuration: a different
# one asked for now (the sanitizer build was once made with GCC) starts the
# folder again.
for option in "${configure[@]}"; do
  if [[ $option == -DCMAKE_CXX_COMPILER=* && -f $dir/CMakeCache.txt ]] &&
     ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$(command -v "${option#*=}")" "$dir/CMakeCache.txt"; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
done
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "${configure[@]}" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" "${build[@]}"
