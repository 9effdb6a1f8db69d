#!/usr/bin/env bash
# Configures and builds into build/ (programs in build/bin).
#
#   bash scripts/build.sh            # everything: programs, tests, benchmarks
#   bash scripts/build.sh programs   # only bandplan, spokeplan, millplan and its manual page
#   bash scripts/build.sh millplan   # only millplan: no Qt, the fewest packages
#
# BUILD_TYPE=RelWithDebInfo adds debug information (the default, Release, has none;
# both optimise alike). Each form names every option, so that one build folder
# serves all three and only what a form adds is compiled.
set -euo pipefail
cd "$(dirname "$0")/.."
type=${BUILD_TYPE:-Release}
configure() {  # GUI TESTS BENCHMARKS
  bash scripts/configure.sh build -DCMAKE_BUILD_TYPE="$type" -DMILLPLAN_BUILD_GUI="$1" \
    -DMILLPLAN_BUILD_TESTS="$2" -DMILLPLAN_BUILD_BENCHMARKS="$3"
}
case ${1:-all} in
  millplan)
    bash scripts/install-deps.sh command-line
    configure OFF OFF OFF
    cmake --build build -j"$(nproc)" --target millplan ;;
  programs)
    bash scripts/install-deps.sh programs
    configure ON OFF OFF
    cmake --build build -j"$(nproc)" --target bandplan spokeplan millplan millplan_manual ;;
  all)
    bash scripts/install-deps.sh tests
    configure ON ON ON
    cmake --build build -j"$(nproc)" ;;
  *) echo "usage: $0 [all|programs|millplan]" >&2; exit 2 ;;
esac
