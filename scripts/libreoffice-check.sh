#!/usr/bin/env bash
# The workbooks of render, compare and plan in a real spreadsheet: runs the
# demo's commands, has LibreOffice (headless) calculate every sheet anew and
# write it back as CSV, compares the numbers with the CSV files, then changes
# counts and checks that the formulas and totals follow. A stage of its own,
# apart from the test command, because installing LibreOffice takes minutes;
# the test command reads the same workbooks with openpyxl (test demo_workbooks).
#
#   bash scripts/libreoffice-check.sh            # build/bin/millplan, built when missing
#   MILLPLAN=/path/to/millplan bash scripts/libreoffice-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh spreadsheet
program=${MILLPLAN:-build/bin/millplan}
if [ ! -x "$program" ]; then
  bash scripts/build.sh programs
fi
exec /usr/bin/python3 tests/workbook/libreoffice_check.py "$program" .
