#!/usr/bin/env bash
# Configures a build folder for Ninja. With cmake's Makefiles a library's sources
# wait until every library below it is linked, so a core idles at each of the
# dozen floors; Ninja compiles any source at once (millplan alone builds in 11 %
# less time on 2 cores). A folder configured for another generator starts afresh.
#
#   bash scripts/configure.sh DIR [CMAKE ARGUMENTS...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$dir/CMakeCache.txt"; then
  rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
fi
cmake -G Ninja -S . -B "$dir" "$@" >/dev/null
