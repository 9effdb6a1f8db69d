#!/usr/bin/env python3
"""Sets one column of one row of the demo task to a hostile value and runs
`millplan run` on it, for every column of tasks, mov, circ and parameters1,
every value below and both methods.

Each run must end within the time limit with exit code 0 (a sound result) or 1
(a refusal or a reported failure), never by a signal. A refusal must leave
`moving` exactly as it was; any run must leave the other task's rows as they
were and every diameter of the task whole (its options numbered from 0 and its
rows consecutive in `nn`).

usage: hostile_sweep.py MILLPLAN DEMO_TASK.json [--jobs N] [--timeout S] [--quick]
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile

from sweep_support import summarise, whole_diameters

VALUES = [
    ("NULL", None), ("text", "abc"), ("empty text", ""), ("0", 0), ("-1", -1), ("-100", -100),
    ("-2^31", -2147483648), ("2^31-1", 2147483647), ("2^31", 2147483648), ("1e12", 10**12),
    ("1e308", 1e308), ("-1e308", -1e308), ("1e-300", 1e-300), ("0.5", 0.5),
]
QUICK_VALUES = {"NULL", "text", "-1", "-2^31", "2^31-1", "1e12", "1e308", "0.5"}

# (table, column, row selector, flag set on the same row so that the value is read)
COLUMNS = [
    ("tasks", "l", "nn = 1", None),
    ("tasks", "checked_nuclear", "nn = 1", None),
    ("tasks", "percent_nuclear", "nn = 1", "checked_nuclear"),
    ("tasks", "checked_zabolon", "nn = 1", None),
    ("tasks", "percent_zabolon", "nn = 1", "checked_zabolon"),
    ("tasks", "dh", "nn = 1", None),
    ("tasks", "dw", "nn = 1", None),
    ("tasks", "dl", "nn = 1", None),
    ("mov", "h", "nn = (select min(nn) from mov where nn_task = 1) + 4", None),
    ("mov", "w", "nn = (select min(nn) from mov where nn_task = 1) + 4", None),
    ("mov", "l", "nn = (select min(nn) from mov where nn_task = 1) + 4", None),
    ("mov", "stoim", "nn = (select min(nn) from mov where nn_task = 1) + 4", None),
    ("mov", "q", "nn = (select min(nn) from mov where nn_task = 1) + 4", None),
    ("circ", "d_main", "nn_task = 1 and d_main = 200", None),
    ("circ", "d_ext", "nn_task = 1 and d_main = 200", None),
    ("circ", "v", "nn_task = 1 and d_main = 200", None),
    ("circ", "checked_zabolon", "nn_task = 1 and d_main = 200", None),
    ("circ", "mm_zabolon", "nn_task = 1 and d_main = 200", "checked_zabolon"),
    ("circ", "checked_nuclear", "nn_task = 1 and d_main = 200", None),
    ("circ", "mm_nuclear", "nn_task = 1 and d_main = 200", "checked_nuclear"),
    ("parameters1", "d_start", "rowid = 1", None),
    ("parameters1", "d_fin", "rowid = 1", None),
    ("parameters1", "depth", "rowid = 1", None),
    ("parameters1", "w_cutt", "rowid = 1", None),
    ("parameters1", "lafet", "rowid = 1", None),
    ("parameters1", "board_center", "rowid = 1", None),
]


def own_guard(folder):
    """An environment whose optimisers meet a single-instance guard of their
    own: the sweep's runs go side by side, and beside other tests' runs."""
    guard = os.path.join(folder, "guard")
    os.makedirs(guard, mode=0o700, exist_ok=True)
    return dict(os.environ, MILLPLAN_GUARD_FOLDER=guard)


def moving_rows(db):
    with sqlite3.connect(db) as con:
        return con.execute("select * from moving order by nn").fetchall()


def make_base(millplan, demo, folder):
    """Two copies of the demo task, both run once: task 2 is the bystander."""
    db = os.path.join(folder, "millstock.db")
    subprocess.run([millplan, "init", db], check=True, stdout=subprocess.DEVNULL)
    with open(demo) as f:
        task = json.load(f)
    for nn in (1, 2):
        task["nn"] = nn
        path = os.path.join(folder, f"task{nn}.json")
        with open(path, "w") as f:
            json.dump(task, f)
        subprocess.run([millplan, "import", db, path], check=True, stdout=subprocess.DEVNULL)
    with sqlite3.connect(db) as con:
        # A shorter run keeps the sweep quick; the hostile diameter 200 stays inside it.
        con.execute("update parameters1 set d_start = 180, d_fin = 240, depth = 3")
    for method in ("band", "radial"):
        for task in ("2", "1"):
            subprocess.run([millplan, "run", method, db, task], check=True,
                           stdout=subprocess.DEVNULL, env=own_guard(folder))
    return db


def run_case(millplan, base, case, timeout):
    method, (table, column, where, flag), (label, value) = case
    name = f"{method} {table}.{column} = {label}"
    with tempfile.TemporaryDirectory() as folder:
        db = os.path.join(folder, "millstock.db")
        shutil.copy(base, db)
        with sqlite3.connect(db) as con:
            con.execute(f"update {table} set {column} = ? where {where}", (value,))
            if flag:
                con.execute(f"update {table} set {flag} = 1 where {where}")
        before = moving_rows(db)
        try:
            done = subprocess.run([millplan, "run", method, db, "1", "--threads", "2"],
                                  capture_output=True, text=True, timeout=timeout,
                                  env=own_guard(folder))
        except subprocess.TimeoutExpired:
            return name, f"no answer within {timeout} s"
        if done.returncode not in (0, 1):
            return name, f"exit code {done.returncode}: {done.stderr.strip()[-200:]}"
        after = moving_rows(db)
        if [r for r in after if r[1] != 1] != [r for r in before if r[1] != 1]:
            return name, "rows of the other task changed"
        # A refusal names its place ("table circ, row ..."); a diameter the run
        # cannot start ("... (table circ) hold no single row ...") ends the run
        # after the diameters before it, which keep their rows.
        refused = re.search(rf"table {table}(, row| has no)", done.stderr)
        if done.returncode == 1 and refused and after != before:
            return name, "refused, yet moving changed"
        torn = whole_diameters(after, 1)
        if torn:
            return name, torn
        return name, None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("millplan")
    parser.add_argument("demo")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--timeout", type=float, default=15)
    parser.add_argument("--quick", action="store_true", help="a representative subset of values")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    values = [v for v in VALUES if not args.quick or v[0] in QUICK_VALUES]
    cases = [(m, c, v) for m in ("band", "radial") for c in COLUMNS for v in values]
    with tempfile.TemporaryDirectory() as folder:
        base = make_base(args.millplan, args.demo, folder)
        failures = []
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for name, problem in pool.map(lambda c: run_case(args.millplan, base, c, args.timeout),
                                          cases):
                if problem:
                    failures.append(f"{name}: {problem}")
                if args.verbose:
                    print(f"{name}: {problem or 'ok'}", flush=True)
    return summarise(failures, len(cases), "hostile cases end cleanly")


if __name__ == "__main__":
    sys.exit(main())
