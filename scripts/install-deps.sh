#!/usr/bin/env bash
# Installs the Debian packages of one set, when any is missing. As root it runs
# apt-get itself; otherwise it prints the command to run. This is the one list of
# the packages the project needs.
#
#   bash scripts/install-deps.sh command-line  # build and run millplan (no Qt: the demo)
#   bash scripts/install-deps.sh unit-tests  # millplan, GoogleTest, python3: the sanitizer stage
#   bash scripts/install-deps.sh programs   # build and run bandplan, spokeplan and millplan
#   bash scripts/install-deps.sh package    # the programs, and their Debian package
#   bash scripts/install-deps.sh tests      # everything: the package, tests, benchmarks, fuzzing
#   bash scripts/install-deps.sh spreadsheet  # LibreOffice, for scripts/libreoffice-check.sh
set -euo pipefail
set_name=${1:-tests}

# The compiler, CMake and Ninja; SQLite and SQLiteCpp, CLI11, nlohmann-json, CBC (the MIP
# solver of the production plan) and zlib1g-dev, whose -lz CBC's pkg-config files name
# without their package depending on it; libxlsxwriter writes the .xlsx workbooks of
# render, compare and plan; pugixml reads the harvesters' production files.
command_line=(cmake ninja-build g++ pkg-config libsqlitecpp-dev libsqlite3-dev libcli11-dev
              nlohmann-json3-dev coinor-libcbc-dev zlib1g-dev libxlsxwriter-dev libpugixml-dev)
# Qt 6 Widgets, the window of bandplan and spokeplan: two thirds of the programs' packages
# (about 130 of 210 on a fresh system), so the demo, which needs only millplan, goes without;
# help2man writes millplan's manual page from its help (with Perl, 6 more packages).
programs=("${command_line[@]}" qt6-base-dev help2man)
# cpack's Debian generator: dpkg-shlibdeps (dpkg-dev) fills Depends, file finds the programs.
package=(dpkg-dev file)
# GoogleTest, and python3, which the tests' configuration finds: what the sanitizer stage needs.
unit_tests=(libgtest-dev libgmock-dev python3)
# Google Benchmark; sqlite3 and python3: the hostile-value sweep; clang,
# libclang-rt-dev: the fuzz targets (libFuzzer); llvm: llvm-symbolizer, without which a
# fuzz finding's report shows addresses instead of functions and lines; chromium: the
# tests load the report pages in a real browser, headless; time: /usr/bin/time for the
# comparison's benchmark; python3-openpyxl: the tests read the workbooks back;
# clang-format: the sources are held to .clang-format.
tests=("${unit_tests[@]}" libbenchmark-dev sqlite3 clang libclang-rt-dev llvm chromium time
       python3-openpyxl clang-format)
# LibreOffice without its desktop parts: scripts/libreoffice-check.sh opens the workbooks
# in it and prints them to PDF, whose pages poppler-utils' pdftotext reads. Apart from
# `tests`, since it takes minutes to install.
spreadsheet=(libreoffice-calc-nogui python3-openpyxl poppler-utils)

case $set_name in
  command-line) packages=("${command_line[@]}") ;;
  unit-tests) packages=("${command_line[@]}" "${unit_tests[@]}") ;;
  programs) packages=("${programs[@]}") ;;
  package) packages=("${programs[@]}" "${package[@]}") ;;
  tests) packages=("${programs[@]}" "${package[@]}" "${tests[@]}")
         [ "${MILLPLAN_WITH_PICTURES:-0}" = 1 ] && packages+=(librsvg2-bin) ;;
  spreadsheet) packages=("${spreadsheet[@]}") ;;
  *) echo "usage: $0 command-line|unit-tests|programs|package|tests|spreadsheet" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Another install (a second script, the system's own updates) holds dpkg's lock: wait for it.
  apt-get -o DPkg::Lock::Timeout=900 update -qq
  apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "These packages are missing: ${missing[*]}" >&2
  echo "Install them with:  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
