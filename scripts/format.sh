#!/usr/bin/env bash
# Formats every C++ source git tracks with the repository's .clang-format.
#
#   bash scripts/format.sh          # rewrites the files that drifted
#   bash scripts/format.sh --check  # lists them and fails, changing nothing
#
# Formatting depends on clang-format's version: the check uses Debian 12's (14).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "clang-format is missing: bash scripts/install-deps.sh tests" >&2
  exit 2
fi
mapfile -t files < <(git ls-files '*.cc' '*.h')
case ${1:-} in
  "") clang-format -i "${files[@]}" ;;
  --check)
    drifted=()
    for f in "${files[@]}"; do
      clang-format --dry-run --Werror "$f" 2>/dev/null || drifted+=("$f")
    done
    if [ ${#drifted[@]} -gt 0 ]; then
      printf 'not formatted: %s\n' "${drifted[@]}" >&2
      echo "run: bash scripts/format.sh" >&2
      exit 1
    fi ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
