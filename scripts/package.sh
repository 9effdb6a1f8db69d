#!/usr/bin/env bash
# Builds the programs and packs them as build/millplan_<version>_<arch>.deb:
# bandplan, spokeplan, millplan, the README, the licence and the manual page, with
# Depends taken from the programs' shared libraries. Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh programs
bash scripts/install-deps.sh package
(cd build && cpack >/dev/null)
ls "$PWD"/build/millplan_*.deb
