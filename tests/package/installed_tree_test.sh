#!/usr/bin/env bash
# What a user gets, in a temporary root: the tree `cmake --install` writes, or the
# Debian package unpacked with dpkg -x. It must hold exactly the programs, the
# README, the licence and the manual page, report the project's version, and its
# millplan must run the demo task from start to check.
#
#   installed_tree_test.sh install BUILD_DIR     DEMO_TASK.json VERSION
#   installed_tree_test.sh deb     PACKAGE_DIR   DEMO_TASK.json VERSION
set -euo pipefail
mode=$1 from=$2 task=$3 version=$4
root=$(mktemp -d)
# Tests run side by side, each `millplan run` under a single-instance guard of its
# own: a private folder outside the installed tree.
export MILLPLAN_GUARD_FOLDER=$(mktemp -d)
trap 'rm -rf "$root" "$MILLPLAN_GUARD_FOLDER"' EXIT

case $mode in
  install)
    cmake --install "$from" --prefix "$root/usr" >/dev/null ;;
  deb)
    package=$(ls "$from"/millplan_"$version"_*.deb)
    dpkg -x "$package" "$root"
    # dpkg-shlibdeps names the libraries' packages; an empty list would install
    # programs that cannot start.
    depends=$(dpkg-deb -f "$package" Depends)
    for library in libc6 libsqlite3-0 libqt6widgets6; do
      [[ $depends == *"$library "* ]] || { echo "Depends lacks $library: $depends" >&2; exit 1; }
    done ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac

expected="./usr/bin/bandplan
./usr/bin/millplan
./usr/bin/spokeplan
./usr/share/doc/millplan/README.md
./usr/share/doc/millplan/copyright
./usr/share/man/man1/millplan.1.gz"
files=$(cd "$root" && find . -type f | sort)
if [ "$files" != "$expected" ]; then
  echo "installed files differ from the expected ones:" >&2
  diff <(echo "$expected") <(echo "$files") >&2
  exit 1
fi
zcat "$root/usr/share/man/man1/millplan.1.gz" | grep -q 'Exit codes:' ||
  { echo "the manual page has no exit codes" >&2; exit 1; }

millplan=$root/usr/bin/millplan
[ "$("$millplan" --version)" = "millplan $version" ] ||
  { echo "millplan --version says: $("$millplan" --version)" >&2; exit 1; }
db=$root/millstock.db
"$millplan" init "$db"
nn=$("$millplan" import "$db" "$task")
for method in band radial; do
  "$millplan" run "$method" "$db" "$nn" >/dev/null
  "$millplan" check "$method" "$db" "$nn"
done
echo "$mode: the installed millplan $version ran and checked the demo task"
