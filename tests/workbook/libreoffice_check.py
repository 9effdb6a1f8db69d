#!/usr/bin/env python3
"""The workbooks of the demo's runs in a real spreadsheet: LibreOffice, headless.

Runs the demo's commands (demo_workbooks.py), has LibreOffice open every
workbook, calculate every formula anew and write each sheet back as CSV, and
holds those sheets to the same numbers as the CSV files and the drawings'
page. Then it changes counts (with openpyxl, which keeps the formulas) and has
LibreOffice calculate again: one log more of the plan's first option must
raise that row's boards and value and the totals by one log's worth, a
planned count of zero must show the size's whole minimum short, and a higher
value in the comparison must become the best of the variants and join the
totals. Then it prints every workbook to PDF as LibreOffice lays it out and
holds each page to one page wide: the page header names its sheet, and the
header row, repeated on every page, shows the sheet's first and last column.
Last, the plan's sheet as LibreOffice shows it must read as the page reads:
the same figure, the same rounding. scripts/libreoffice-check.sh installs
LibreOffice and runs this.

usage: libreoffice_check.py MILLPLAN SOURCE_DIR
"""
import csv
import glob
import os
import re
import subprocess
import sys
import tempfile

import openpyxl

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_workbooks  # noqa: E402

# Field separator ',', text in '"', UTF-8, from line 1, en-US, the full
# numbers rather than as shown, every sheet to a file of its own.
CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,false,false,false,-1"
# The same, each cell as the spreadsheet shows it.
CSV_AS_SHOWN = "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true,false,false,-1"
# LibreOffice keeps the values an .xlsx file holds unless told to calculate
# every formula when it loads one.
ALWAYS_RECALCULATE = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry"
           xmlns:xs="http://www.w3.org/2001/XMLSchema"
           xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load">
<prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
"""
VALUE = "value, price × m³"


def number_or_text(text):
    if text == "":
        return None
    try:
        return float(text)
    except ValueError:
        return text


class LibreOffice:
    def __init__(self, folder):
        self.profile = os.path.join(folder, "profile")
        os.makedirs(os.path.join(self.profile, "user"))
        with open(os.path.join(self.profile, "user", "registrymodifications.xcu"), "w") as f:
            f.write(ALWAYS_RECALCULATE)
        self.out = os.path.join(folder, "sheets")

    def sheets(self, workbook, names, as_shown=False):
        """Each sheet of the workbook as LibreOffice calculates it: name -> rows; as_shown:
        each cell the text the spreadsheet shows."""
        out = os.path.join(self.out + ("-shown" if as_shown else ""), os.path.basename(workbook))
        os.makedirs(out, exist_ok=True)
        subprocess.run(["soffice", f"-env:UserInstallation=file://{self.profile}", "--headless",
                        "--convert-to", CSV_AS_SHOWN if as_shown else CSV_FILTER, "--outdir", out,
                        workbook],
                       check=True, capture_output=True, timeout=300)
        base = os.path.splitext(os.path.basename(workbook))[0]
        sheets = {}
        for name in names:
            path = os.path.join(out, f"{base}-{name}.csv")
            if not os.path.exists(path):
                raise RuntimeError(f"LibreOffice wrote no sheet {name} of {workbook}: "
                                   f"{sorted(glob.glob(out + '/*'))}")
            with open(path, newline="", encoding="utf-8") as f:
                rows = list(csv.reader(f))
            sheets[name] = rows if as_shown else [[number_or_text(v) for v in r] for r in rows]
        return sheets

    def pages(self, workbook):
        """The text of each page of the workbook printed to PDF, as laid out."""
        out = os.path.join(self.out, "pdf")
        os.makedirs(out, exist_ok=True)
        subprocess.run(["soffice", f"-env:UserInstallation=file://{self.profile}", "--headless",
                        "--convert-to", "pdf", "--outdir", out, workbook],
                       check=True, capture_output=True, timeout=300)
        pdf = os.path.join(out, os.path.splitext(os.path.basename(workbook))[0] + ".pdf")
        text = subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True,
                              capture_output=True, text=True, timeout=300).stdout
        return [page for page in text.split("\f") if page.strip()]


def edited(workbook, edit):
    """A copy of the workbook with edit(openpyxl workbook) applied."""
    book = openpyxl.load_workbook(workbook)
    edit(book)
    path = workbook.replace(".xlsx", "-edited.xlsx")
    book.save(path)
    return path


HEADER = demo_workbooks.TITLE_ROWS  # the header row's index
FIRST = HEADER + 1                  # the first data row's index


def at(rows, row, name):
    return rows[row][rows[HEADER].index(name)]


def cell(sheet, name, row):
    """The cell of the column headed `name` in data row `row` (from FIRST), as openpyxl names it."""
    for header in sheet[HEADER + 1]:
        if header.value == name:
            return sheet[f"{header.column_letter}{row + 1}"]
    raise KeyError(f"sheet {sheet.title} has no column {name!r}")


def check_edits(findings, office, sources, names, books):
    plan_path, compare_path = sources["plan"][0], sources["compare"][0]
    plan = books["plan"]

    def plan_edit(book):
        cell(book["Plan"], "logs", FIRST).value += 1                  # of the first option sawn
        cell(book["Order fill"], "planned, boards", FIRST).value = 0  # of the first size
    after = office.sheets(edited(plan_path, plan_edit), names["plan"])
    rows, new = plan["Plan"], after["Plan"]
    steps = {"logs": 1.0, "boards": at(rows, FIRST, "boards per log"),
             VALUE: at(rows, FIRST, "value per log, price × m³")}
    for name, step in steps.items():
        for row in (FIRST, len(rows) - 1):
            change = at(new, row, name) - at(rows, row, name)
            if abs(change - step) > 1e-6:
                findings.fault("plan.xlsx Plan", f"one log more changes {name} of row {row + 1} "
                                                 f"by {change}, not {step}")
    fill = after["Order fill"]
    wanted = at(fill, FIRST, "wanted (min), boards")
    if at(fill, FIRST, "short, boards") != wanted:
        findings.fault("plan.xlsx Order fill",
                       f"nothing planned leaves {at(fill, FIRST, 'short, boards')} short of {wanted}")
    short_total = sum(r[fill[HEADER].index("short, boards")] for r in fill[FIRST:-1])
    if at(fill, len(fill) - 1, "short, boards") != short_total:
        findings.fault("plan.xlsx Order fill", "the short total does not follow the edit")

    sheet = names["compare"][0]
    best = "best of the variants, price × m³"
    band = "band saw: " + VALUE
    comparison = books["compare"][sheet]

    def compare_edit(book):
        header = [c.value for c in book[sheet][HEADER + 1]]
        book[sheet].cell(row=FIRST + 1, column=header.index(band) + 1).value = 1000.0
    new = office.sheets(edited(compare_path, compare_edit), names["compare"])[sheet]
    last = len(comparison) - 1
    old_band = at(comparison, FIRST, band) or 0.0
    checks = [(FIRST, best, 1000.0),
              (last, band, at(comparison, last, band) - old_band + 1000.0),
              (last, best, at(comparison, last, best) - at(comparison, FIRST, best) + 1000.0)]
    for row, name, want in checks:
        if abs(at(new, row, name) - want) > 1e-6:
            findings.fault(f"compare.xlsx {sheet}", f"{name} of row {row + 1} is "
                                                    f"{at(new, row, name)} after the edit, not {want}")


def check_as_shown(findings, office, sources):
    """One figure, one reading: the plan's sheet as LibreOffice shows it against the page."""
    plan_xlsx = sources["plan"][0]
    shown = office.sheets(plan_xlsx, ["Plan"], as_shown=True)["Plan"]
    with open(os.path.join(os.path.dirname(plan_xlsx), "plan.html"), encoding="utf-8") as f:
        page = f.read()
    table = page.split("<h2>Options sawn</h2>", 1)[1].split("</table>", 1)[0]
    page_header = re.findall(r"<th>(.*?)</th>", table)
    page_rows = [r for r in (re.findall(r"<td[^>]*>(.*?)</td>", row)
                             for row in re.findall(r"<tr>(.*?)</tr>", table)) if r]
    header, rows = shown[HEADER], shown[HEADER + 1:-1]
    if len(page_rows) != len(rows):
        findings.fault("plan.xlsx Plan", f"{len(rows)} options shown, the page has {len(page_rows)}")
    columns = [(VALUE, VALUE), ("log cost, price × m³", "log cost"), ("profit, price × m³", "profit")]
    for row, page_row in zip(rows, page_rows):
        for sheet_name, page_name in columns:
            got, want = row[header.index(sheet_name)], page_row[page_header.index(page_name)]
            if got != want:
                findings.fault("plan.xlsx Plan", f"Ø {row[0]} option {row[1]}: {sheet_name} shows "
                                                 f"{got}, the page {want}")
    total = re.search(r"boards of value ([0-9.]+)", page).group(1)
    if shown[-1][header.index(VALUE)] != total:
        findings.fault("plan.xlsx Plan", f"the total value shows {shown[-1][header.index(VALUE)]}, "
                                         f"the page {total}")


def check_printing(findings, office, sources, names, books):
    """Every page one page wide, with its sheet's header row; returns, per
    workbook, the pages of each sheet."""
    counts = {}
    for book, (path, _) in sources.items():
        counts[book] = {name: 0 for name in names[book]}
        for number, page in enumerate(office.pages(path), start=1):
            where = f"{book}.pdf page {number}"
            top = next(line.strip() for line in page.splitlines() if line.strip())
            # The page header names the sheet at its right; "Plan, new order" before "Plan".
            sheet = max((n for n in names[book] if top.endswith(n)), key=len, default=None)
            if sheet is None:
                findings.fault(where, f"the page header {top!r} names no sheet")
                continue
            counts[book][sheet] += 1
            header = books[book][sheet][HEADER]
            for edge, text in (("first", header[0]), ("last", header[-1])):
                # As parts of the text: a wrapped header's word may touch its neighbour's.
                missing = [w for w in str(text).split() if w not in page]
                if missing:
                    findings.fault(where, f"no {edge} column {text!r} of sheet {sheet} "
                                          f"(missing {missing}): not one page wide with the "
                                          "header row repeated")
        for sheet, pages in counts[book].items():
            if pages == 0:
                findings.fault(f"{book}.pdf", f"no page of sheet {sheet}")
    return counts


def main(program, source):
    findings = demo_workbooks.Findings()
    with tempfile.TemporaryDirectory(prefix="libreoffice_check.") as folder:
        sources = demo_workbooks.run_demo(program, source, folder)
        office = LibreOffice(folder)
        names = {name: openpyxl.load_workbook(path, read_only=True).sheetnames
                 for name, (path, _) in sources.items()}
        books = {name: office.sheets(path, names[name]) for name, (path, _) in sources.items()}
        demo_workbooks.check_workbooks(findings, books, sources)
        check_edits(findings, office, sources, names, books)
        pages = check_printing(findings, office, sources, names, books)
        check_as_shown(findings, office, sources)
    for fault in findings.faults:
        print(fault)
    for book, sheets in pages.items():
        print(f"{book} ({os.path.basename(sources[book][0])}) prints on {sum(sheets.values())} pages, each one page wide: " +
              ", ".join(f"{name} {count}" for name, count in sheets.items()))
    sheets = sum(len(n) for n in names.values())
    print(f"LibreOffice: {len(books)} workbooks, {sheets} sheets calculated anew and compared "
          f"with the CSV files, counts changed and recalculated, printed: "
          f"{len(findings.faults)} faults")
    return 1 if findings.faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
