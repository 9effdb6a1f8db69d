"""The demo's runs in a folder of their own, and what their workbooks must hold.

run_demo() writes, as scripts/demo.sh does: the band-saw drawings with
options.xlsx, the comparison of two kerfs with the best-value mode with
compare.xlsx, and the plan of the priced yard with costing and a what-if with
plan.xlsx; and, for their layout and printing alone, the radial method's
options.xlsx and the plan held to three shifts of the band saw.
check_workbooks() holds the sheets (name -> rows of values, the title row
first, then the header row) against the CSV files and the drawings' page, whichever program read
them: openpyxl's cached values or LibreOffice's own sheets.
"""
import csv
import glob
import html
import os
import re
import subprocess

# Two kerfs, for a sheet each, and the best-value mode's columns.
COMPARE_OPTIONS = ["--kerf", "3,4", "--best"]

# Per plan sheet: the kind of plan.csv row, and its columns as header -> CSV field.
PLAN_SHEETS = {
    "Plan": ("option", {"Ø, mm": "d_main", "option (vers)": "vers", "logs": "logs",
                        "boards": "boards", "value, price × m³": "value",
                        "log cost, price × m³": "log_cost", "profit, price × m³": "profit"}),
    "Order fill": ("size", {"h, mm": "h", "w, mm": "w", "l, mm": "l",
                            "wanted (min), boards": "wanted", "max, boards": "max",
                            "planned, boards": "planned", "short, boards": "short"}),
    "Logs": ("diameter", {"Ø, mm": "d_main", "in the yard, logs": "yard", "sawn, logs": "logs",
                          "left, logs": "left"}),
}
# The plan's total row of plan.csv, as the totals rows of the sheets give it.
PLAN_TOTALS = {"Plan": {"logs": "logs", "boards": "boards", "value, price × m³": "value",
                        "log cost, price × m³": "log_cost", "profit, price × m³": "profit"},
               "Order fill": {"short, boards": "short"},
               "Logs": {"sawn, logs": "logs"}}
COSTING_COLUMNS = {"h, mm": "h", "w, mm": "w", "l, mm": "l", "wanted (min), boards": "wanted",
                   "boards short for the minimum (they count before its cost)": "short",
                   "cost of the minimum (profit), price × m³": "cost",
                   "logs of the minimum": "logs", "one board more (profit), price × m³": "one_more",
                   "an estimate's costs within ±, price × m³": "gap"}
WHAT_IF_FIGURES = {"value, price × m³": "value", "log cost, price × m³": "log_cost",
                   "profit, price × m³": "profit", "logs sawn": "logs", "boards": "boards",
                   "boards short": "short"}
VARIANTS = [("band", "band saw"), ("band_lafet", "band saw, lafet"), ("radial", "radial"),
            ("radial_centre", "radial, centre board")]
# Rows above a sheet's header: its title, which names the task and the sheet.
TITLE_ROWS = 1
# What each workbook's titles begin with, for the demo's task 1.
TITLES = {"options": "Task 1: sawing schemes, band saw",
          "compare": "Task 1: which method for which log",
          "plan": "Plan for task 1, objective profit",
          "options_radial": "Task 1: sawing schemes, radial method",
          "plan_shifts": "Plan for task 1, objective value"}
# The sheets of a kerf, each after "Kerf K mm".
KERF_PARTS = ("", ", best-value", ", saw time")


def compare_columns(part):
    """compare.csv's fields on the sheet of a kerf's `part`, as header -> CSV field."""
    columns = {"Ø, mm": "d_main"}
    for slug, name in VARIANTS:
        if part == "":
            columns[name + ": value, price × m³"] = slug + "_value"
            columns[name + ": yield, %"] = slug + "_yield_pct"
            columns[name + ": boards"] = slug + "_boards"
        elif part == ", best-value":
            columns[name + ": value, price × m³"] = slug + "_value"
            columns[name + ": best-value mode, price × m³"] = slug + "_best_value"
            columns[name + ": best-value gain, price × m³"] = slug + "_best_gain"
        else:
            columns[name + ": passes"] = slug + "_passes"
            columns[name + ": saw lines"] = slug + "_saw_lines"
            columns[name + ": time per log, s"] = slug + "_seconds_per_log"
            columns[name + ": value per saw-hour, price × m³ / h"] = slug + "_value_per_hour"
    if part == "":
        columns.update({"winner": "winner", "runner-up": "runner_up", "gain, price × m³": "gain",
                        "gain, %": "gain_pct", "tie (1: yes)": "tie"})
    return columns


def millplan(program, *arguments, env):
    result = subprocess.run([program, *arguments], env=env, capture_output=True, text=True,
                            timeout=900)
    if result.returncode not in (0, 3):  # 3: an order the yard cannot fill is still planned
        raise RuntimeError(f"millplan {' '.join(arguments)} exited {result.returncode}:\n"
                           f"{result.stdout}{result.stderr}")
    return result.stdout


def run_demo(program, source, folder):
    """Runs the demo's commands in `folder`; returns {workbook path: its sources}."""
    env = dict(os.environ, MILLPLAN_GUARD_FOLDER=os.path.join(folder, "guard"))
    os.makedirs(env["MILLPLAN_GUARD_FOLDER"], mode=0o700)
    db = os.path.join(folder, "millstock.db")
    report = os.path.join(folder, "report")
    compare = os.path.join(folder, "compare")
    demo = os.path.join(source, "demo")
    millplan(program, "init", db, env=env)
    task = millplan(program, "import", db, os.path.join(demo, "demo_task.json"), env=env).strip()
    millplan(program, "run", "band", db, task, env=env)
    millplan(program, "render", "band", db, task, "--out", report, env=env)
    millplan(program, "compare", db, task, "--out", compare, *COMPARE_OPTIONS, env=env)
    millplan(program, "plan", db, task, "--logs", os.path.join(demo, "demo_logs_priced.csv"),
             "--order", os.path.join(demo, "demo_order.csv"), "--objective", "profit",
             "--costing", "--what-if", os.path.join(demo, "demo_new_order.csv"),
             "--out", report, env=env)
    # --no-xlsx: the page and the CSV file alone.
    for command in (["render", "band", db, task], ["compare", db, task, "--kerf", "3"]):
        plain = os.path.join(folder, "no-xlsx-" + command[0])
        millplan(program, *command, "--out", plain, "--no-xlsx", env=env)
        books = glob.glob(os.path.join(plain, "*.xlsx"))
        pages = glob.glob(os.path.join(plain, "*.html"))
        if books or not pages:
            raise RuntimeError(f"millplan {command[0]} --no-xlsx wrote workbooks {books}, "
                               f"pages {pages}")
    # The radial method in a database of its own, and the plan within the band saw's shifts.
    radial_db = os.path.join(folder, "radial.db")
    radial = os.path.join(folder, "radial")
    shifts = os.path.join(folder, "shifts")
    millplan(program, "init", radial_db, env=env)
    millplan(program, "import", radial_db, os.path.join(demo, "demo_task.json"), env=env)
    millplan(program, "run", "radial", radial_db, task, env=env)
    millplan(program, "render", "radial", radial_db, task, "--out", radial, env=env)
    millplan(program, "plan", db, task, "--logs", os.path.join(demo, "demo_logs.csv"),
             "--order", os.path.join(demo, "demo_order.csv"), "--method", "band",
             "--shift-hours", "8", "--shifts", "3", "--out", shifts, env=env)
    return {"options": (os.path.join(report, "options.xlsx"), os.path.join(report, "index.html")),
            "compare": (os.path.join(compare, "compare.xlsx"),
                        os.path.join(compare, "compare.csv")),
            "plan": (os.path.join(report, "plan.xlsx"), os.path.join(report, "plan.csv")),
            "options_radial": (os.path.join(radial, "options.xlsx"), None),
            "plan_shifts": (os.path.join(shifts, "plan.xlsx"), None)}


class Findings:
    def __init__(self):
        self.faults = []

    def fault(self, where, text):
        self.faults.append(f"{where}: {text}")

    def same(self, where, got, want):
        """A sheet's value against the text of a CSV file or page."""
        if want in ("", None):
            if got not in (None, ""):
                self.fault(where, f"{got!r} where the file has nothing")
            return
        try:
            wanted = float(want)
        except ValueError:
            if got != want:
                self.fault(where, f"{got!r}, the file has {want!r}")
            return
        digits = len(want.split(".")[1]) if "." in want else 0
        if not isinstance(got, (int, float)) or abs(got - wanted) > 0.5 * 10**-digits + 1e-9:
            self.fault(where, f"{got!r}, the file has {want}")


def table(rows):
    """The header and the data rows of a sheet, and its totals row if it has one."""
    header, body = rows[TITLE_ROWS], rows[TITLE_ROWS + 1:]
    totals = body[-1] if body and body[-1] and body[-1][0] == "Total" else None
    return header, (body[:-1] if totals else body), totals


def column(header, name, findings, sheet):
    if name not in header:
        findings.fault(sheet, f"no column {name!r} in {header}")
        return None
    return header.index(name)


def check_rows(findings, sheet, rows, columns, records):
    """Every record (a CSV row as a dict) against the sheet's row in the same place."""
    header, body, _ = table(rows)
    if len(body) != len(records):
        findings.fault(sheet, f"{len(body)} rows, the file has {len(records)}")
    for i, (row, record) in enumerate(zip(body, records)):
        for name, field in columns.items():
            c = column(header, name, findings, sheet)
            if c is not None:
                findings.same(f"{sheet} row {i + TITLE_ROWS + 2} {name}",
                              row[c] if c < len(row) else None,
                              record[field])


def check_totals(findings, sheet, rows, columns, record):
    header, _, totals = table(rows)
    if totals is None:
        findings.fault(sheet, "no totals row")
        return
    for name, field in columns.items():
        c = column(header, name, findings, sheet)
        if c is not None:
            findings.same(f"{sheet} totals {name}", totals[c], record[field])


def check_plan(findings, sheets, csv_path):
    with open(csv_path, newline="", encoding="utf-8") as f:
        records = list(csv.DictReader(f))
    for scenario, suffix in (("", ""), ("with-new-order", ", new order")):
        mine = [r for r in records if r["scenario"] == scenario]
        total = next(r for r in mine if r["kind"] == "total")
        for name, (kind, columns) in PLAN_SHEETS.items():
            rows = sheets.get(name + suffix)
            if rows is None:
                findings.fault("plan.xlsx", f"no sheet {name + suffix}")
                continue
            check_rows(findings, name + suffix, rows, columns,
                       [r for r in mine if r["kind"] == kind])
            check_totals(findings, name + suffix, rows, PLAN_TOTALS[name], total)
    check_rows(findings, "Costing", sheets["Costing"], COSTING_COLUMNS,
               [r for r in records if r["kind"] == "cost"])
    now, with_new = (next(r for r in records if r["kind"] == "total" and r["scenario"] == s)
                     for s in ("", "with-new-order"))
    header, body, _ = table(sheets["What-if"])
    figures = {row[0]: row for row in body}
    for name, field in WHAT_IF_FIGURES.items():
        if name not in figures:
            findings.fault("What-if", f"no figure {name}")
            continue
        findings.same(f"What-if {name} now", figures[name][1], now[field])
        findings.same(f"What-if {name} with", figures[name][2], with_new[field])


def check_compare(findings, sheets, csv_path):
    with open(csv_path, newline="", encoding="utf-8") as f:
        records = list(csv.DictReader(f))
    kerfs = sorted({r["kerf"] for r in records}, key=int)
    if sorted(sheets) != sorted(f"Kerf {k} mm{part}" for k in kerfs for part in KERF_PARTS):
        findings.fault("compare.xlsx", f"sheets {sorted(sheets)} for kerfs {kerfs}")
    for kerf in kerfs:
        mine = [r for r in records if r["kerf"] == kerf]
        for part, field, title in (("", "_value", ": value, price × m³"),
                                   (", best-value", "_best_value", ": best-value mode, price × m³"),
                                   (", saw time", None, None)):
            name = f"Kerf {kerf} mm{part}"
            if name not in sheets:
                continue
            check_rows(findings, name, sheets[name], compare_columns(part), mine)
            header, _, totals = table(sheets[name])
            for slug, variant in VARIANTS if field else []:
                c = column(header, variant + title, findings, name)
                if c is not None and totals is not None:
                    want = sum(float(r[slug + field] or 0) for r in mine)
                    findings.same(f"{name} totals {variant}{title}", totals[c], f"{want:.6f}")
        name = f"Kerf {kerf} mm"
        if name not in sheets:
            continue
        header, body, totals = table(sheets[name])
        c = column(header, "best of the variants, price × m³", findings, name)
        if c is None:
            continue
        for i, (row, record) in enumerate(zip(body, mine)):
            values = [float(record[slug + "_value"]) for slug, _ in VARIANTS
                      if record[slug + "_value"]]
            findings.same(f"{name} row {i + TITLE_ROWS + 2} best of the variants", row[c],
                          f"{max(values):.6f}" if values else "")


def page_options(index_html):
    """Per option of the page, in order: Ø, vers, value, boards, board volume, yield."""
    text = open(index_html, encoding="utf-8").read()
    options = []
    sections = re.split(r'<h2 id="d(\d+)">', text)
    for d_main, section in zip(sections[1::2], sections[2::2]):
        for vers, value, boards, volume, yield_pct in re.findall(
                r"<tr><td>(\d+)</td><td>([\d.]+)</td><td>(\d+)</td><td>([\d.]+)</td>"
                r"<td>([\d.]+)</td>", html.unescape(section)):
            options.append({"d_main": d_main, "vers": vers, "value": value, "boards": boards,
                            "board_volume": volume, "yield": yield_pct})
    return options


def check_options(findings, sheets, index_html):
    options = page_options(index_html)
    if not options:
        findings.fault("index.html", "no options found on the page")
    check_rows(findings, "Options", sheets["Options"],
               {"Ø, mm": "d_main", "option (vers)": "vers", "value, price × m³": "value",
                "boards": "boards", "board volume, m³": "board_volume", "yield, %": "yield"},
               options)


def check_titles(findings, books):
    """Each sheet's title row names the task and, after it, the sheet."""
    for book, sheets in books.items():
        for name, rows in sheets.items():
            want = f"{TITLES[book]} — {name}"
            got = rows[0][0] if rows and rows[0] else None
            if got != want:
                findings.fault(f"{book}.xlsx {name}", f"title {got!r}, not {want!r}")


def check_workbooks(findings, books, sources):
    """books: {"options"|"compare"|"plan": {sheet: rows}}; sources from run_demo()."""
    check_titles(findings, books)
    check_options(findings, books["options"], sources["options"][1])
    check_compare(findings, books["compare"], sources["compare"][1])
    check_plan(findings, books["plan"], sources["plan"][1])
