#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing. As root it
# runs apt-get itself; otherwise it prints the command to run.
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev libsqlitecpp-dev libsqlite3-dev libcli11-dev
          nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev sqlite3 python3
          clang libclang-rt-dev coinor-libcbc-dev chromium time)
# python3: the hostile-value sweep; clang, libclang-rt-dev: the fuzz targets (libFuzzer);
# coinor-libcbc-dev: the MIP solver of the production plan; chromium: the tests load the
# report pages in a real browser, headless; time: /usr/bin/time for the comparison's benchmark
[ "${MILLPLAN_WITH_PICTURES:-0}" = 1 ] && packages+=(librsvg2-bin)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "These packages are missing: ${missing[*]}" >&2
  echo "Install them with:  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
