#!/usr/bin/env python3
"""The workbooks of the demo's runs, read with Debian's openpyxl.

Runs the demo's commands (demo_workbooks.py), then holds every workbook to:
- the same numbers as the CSV files (and options.xlsx as index.html), from
  the values the cells hold as written;
- a title row naming the task and the sheet; a header row kept in view with
  it, in bold, wrapped, and columns at least as wide as their texts and their
  headers' words;
- printing on A4 one page wide, landscape where a portrait page is too
  narrow, the header row and the Ø column on every page, the task and the
  sheet in the page header and the page number in the footer;
- row formulas and totals written as formulas: their text, and values as
  written that agree with the formulas worked out again here; with one count
  of logs changed the formulas give the new boards, value and totals.

usage: demo_workbooks_test.py MILLPLAN SOURCE_DIR
"""
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_workbooks  # noqa: E402
import workbook_reader  # noqa: E402

# Per sheet (a kerf's sheets as "Kerf", "Kerf, best-value"), the formula of each formula column,
# the other columns named by their headers.
VALUE = "value, price × m³"
ROW_FORMULAS = {
    "Plan": {"boards": "={logs}*{boards per log}",
             VALUE: "={logs}*{value per log, price × m³}",
             "log cost, price × m³": "={logs}*{price of a log, price × m³}",
             "profit, price × m³": "={value, price × m³}-{log cost, price × m³}"},
    "Order fill": {"short, boards": "=MAX(0,{wanted (min), boards}-{planned, boards})"},
    "Logs": {"left, logs": "={in the yard, logs}-{sawn, logs}"},
    "What-if": {"change": "={with the new order}-{current order}"},
    "Options": {"yield, %": "=IF({log volume, m³}>0,100*{board volume, m³}/{log volume, m³},0)"},
    "Kerf": {"best of the variants, price × m³":
             "=MAX(" + ",".join("{" + name + ": " + VALUE + "}"
                                for _, name in demo_workbooks.VARIANTS) + ")"},
    "Kerf, best-value": {
        name + ": best-value gain, price × m³":
        "={" + name + ": best-value mode, price × m³}-{" + name + ": " + VALUE + "}"
        for _, name in demo_workbooks.VARIANTS},
}
# The columns each sheet sums in its totals row.
TOTALS = {
    "Plan": ["logs", "boards", VALUE, "log cost, price × m³", "profit, price × m³"],
    "Order fill": ["wanted (min), boards", "planned, boards", "short, boards"],
    "Logs": ["in the yard, logs", "sawn, logs", "left, logs"],
    "Kerf": [name + ": " + VALUE for _, name in demo_workbooks.VARIANTS] +
            ["best of the variants, price × m³"],
    "Kerf, best-value": [name + ": " + title for _, name in demo_workbooks.VARIANTS
                         for title in (VALUE, "best-value mode, price × m³",
                                       "best-value gain, price × m³")],
}


def kind(sheet):
    """The sheet's kind: "Plan, new order" is a "Plan", "Kerf 3 mm, saw time" a
    "Kerf, saw time"."""
    if sheet.startswith("Kerf "):
        return "Kerf" + sheet[sheet.index(" mm") + 3:]
    return sheet.split(",")[0]


def letters(index):
    text = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        text = chr(ord("A") + rest) + text
    return text


def index_of(name):
    number = 0
    for c in name:
        number = number * 26 + ord(c) - ord("A") + 1
    return number - 1


def evaluate(formula, values):
    """A formula of the kinds the workbooks hold, on values[row][column] (0-based rows)."""
    expr = formula[1:]
    expr = re.sub(r"SUM\(([A-Z]+)(\d+):([A-Z]+)(\d+)\)",
                  lambda m: repr(sum(values[r][index_of(m.group(1))] or 0
                                     for r in range(int(m.group(2)) - 1, int(m.group(4))))),
                  expr)
    expr = re.sub(r"([A-Z]+)(\d+)",
                  lambda m: repr(values[int(m.group(2)) - 1][index_of(m.group(1))] or 0), expr)
    expr = re.sub(r"^IF\((.*)>0,(.*),0\)$", r"((\2) if (\1) > 0 else 0)", expr)
    return eval(expr.replace("MAX(", "max("), {"__builtins__": {}}, {"max": max})


def recalculated(sheet):
    """The sheet's values with every formula worked out again, in reading order."""
    values = [[cell and cell["value"] for cell in row] for row in sheet["cells"]]
    for r, row in enumerate(sheet["cells"]):
        for c, cell in enumerate(row):
            if cell and cell["formula"]:
                values[r][c] = evaluate(cell["formula"], values)
    return values


def close(a, b):
    return abs(a - b) <= 1e-9 * max(1.0, abs(a), abs(b))


HEADER = demo_workbooks.TITLE_ROWS  # the header row's index
# A4 less the sheets' side margins (0.4 inch each), at 96 pixels an inch; a
# column of w characters takes 7w + 5 pixels, and the file holds its width as
# w + 5/7.
PORTRAIT_PIXELS = (8.27 - 0.8) * 96


def check_layout(findings, book, sheet):
    where = f"{book} {sheet['name']}"
    if sheet["freeze"] != f"A{HEADER + 2}":
        findings.fault(where, f"panes frozen at {sheet['freeze']}, not below the header")
    title = sheet["cells"][0][0]
    if title is None or not title["bold"]:
        findings.fault(where, "no bold title in A1")
    header = sheet["cells"][HEADER]
    for c, cell in enumerate(header):
        if cell is None or not cell["bold"] or not cell["wrap"]:
            findings.fault(where, f"header cell {letters(c)}{HEADER + 1} is empty, not bold or "
                                  "not wrapped")
            continue
        texts = [row[c]["value"] for row in sheet["cells"][HEADER + 1:]
                 if c < len(row) and row[c] and isinstance(row[c]["value"], str)]
        texts += cell["value"].split(" ")
        width = sheet["widths"].get(letters(c), 0)
        if width < max(len(t) for t in texts):
            findings.fault(where, f"column {letters(c)} is {width} wide for {max(texts, key=len)!r}")
    pixels = sum(7 * w for w in sheet["widths"].values())
    want = {"paper": 9, "orientation": "portrait" if pixels <= PORTRAIT_PIXELS else "landscape",
            "fit": True, "wide": 1, "long": 0, "rows": f"${HEADER + 1}:${HEADER + 1}",
            "columns": "$A:$A", "header": [demo_workbooks.TITLES[book], "&A"],
            "footer": "Page &P of &N"}
    for key, value in want.items():
        if sheet["print"][key] != value:
            findings.fault(where, f"prints with {key} {sheet['print'][key]!r}, not {value!r}")


def check_formulas(findings, book, sheet):
    where = f"{book} {sheet['name']}"
    cells = sheet["cells"]
    header = [cell["value"] for cell in cells[HEADER]]
    has_totals = cells[-1][0] is not None and cells[-1][0]["value"] == "Total"
    last = len(cells) - (2 if has_totals else 1)  # the last data row's index; row last + 1
    for name, template in ROW_FORMULAS.get(kind(sheet["name"]), {}).items():
        c = header.index(name)
        for r in range(HEADER + 1, last + 1):
            cell = cells[r][c] if c < len(cells[r]) else None
            if cell is None or not isinstance(cell["value"], (int, float)):
                continue
            want = re.sub(r"\{([^}]+)\}", lambda m: letters(header.index(m.group(1))) + str(r + 1),
                          template)
            if cell["formula"] != want:
                findings.fault(where, f"{letters(c)}{r + 1} is {cell['formula']}, not {want}")
    wanted_totals = TOTALS.get(kind(sheet["name"]), [])
    if wanted_totals and not has_totals:
        findings.fault(where, "no totals row")
    for name in wanted_totals if has_totals else []:
        c = header.index(name)
        want = f"=SUM({letters(c)}{HEADER + 2}:{letters(c)}{last + 1})"
        if cells[-1][c] is None or cells[-1][c]["formula"] != want:
            findings.fault(where, f"total of {name} is {cells[-1][c]}, not {want}")
    # What a reader that does not calculate shows agrees with the formulas.
    values = recalculated(sheet)
    for r, row in enumerate(cells):
        for c, cell in enumerate(row):
            if cell and cell["formula"] and not close(values[r][c], cell["value"]):
                findings.fault(where, f"{letters(c)}{r + 1} holds {cell['value']}, its formula "
                                      f"{cell['formula']} gives {values[r][c]}")


def check_changed_count(findings, plan):
    """One log more of the first option sawn: its row and the totals follow."""
    sheet = plan[0]
    header = [cell["value"] for cell in sheet["cells"][HEADER]]
    col = {name: header.index(name) for name in ("logs", "boards per log", "boards", VALUE,
                                                  "value per log, price × m³")}
    first = HEADER + 1
    before = recalculated(sheet)
    sheet["cells"][first][col["logs"]]["value"] += 1
    after = recalculated(sheet)
    per_log = {"logs": 1, "boards": before[first][col["boards per log"]],
               VALUE: before[first][col["value per log, price × m³"]]}
    for name, step in per_log.items():
        for row in (first, len(before) - 1):  # the option's row and the totals
            if not close(after[row][col[name]] - before[row][col[name]], step):
                findings.fault("plan.xlsx Plan", f"with one log more, {name} in row {row + 1} "
                                                 f"goes from {before[row][col[name]]} to "
                                                 f"{after[row][col[name]]}")


def main(program, source):
    findings = demo_workbooks.Findings()
    with tempfile.TemporaryDirectory(prefix="demo_workbooks.") as folder:
        sources = demo_workbooks.run_demo(program, source, folder)
        read = {name: workbook_reader.read(path) for name, (path, _) in sources.items()}
        books = {name: {s["name"]: [[cell and cell["value"] for cell in row]
                                    for row in s["cells"]] for s in sheets}
                 for name, sheets in read.items()}
        demo_workbooks.check_workbooks(findings, books, sources)
    for name, sheets in read.items():
        for sheet in sheets:
            check_layout(findings, name, sheet)
            check_formulas(findings, name, sheet)
    check_changed_count(findings, read["plan"])
    for fault in findings.faults:
        print(fault)
    sheets = sum(len(s) for s in read.values())
    print(f"{len(read)} workbooks, {sheets} sheets: {len(findings.faults)} faults")
    return 1 if findings.faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
