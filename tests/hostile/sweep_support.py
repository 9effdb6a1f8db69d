"""What the hostile sweeps share: a database's content to compare before and
after a refused command, the printable test of a message, and the check that
every diameter's rows landed whole."""

import sqlite3


def snapshot(db):
    """Every table of the database, its rows in rowid order."""
    with sqlite3.connect(db) as con:
        tables = [r[0] for r in con.execute("select name from sqlite_master where type = 'table'")]
        return {t: con.execute(f"select * from {t} order by rowid").fetchall() for t in tables}


def printable(text):
    """Printable ASCII and line ends only (bytes)."""
    return all(32 <= b < 127 or b == 10 for b in text)


def whole_diameters(rows, task):
    """Every diameter's rows consecutive in nn, its options numbered from 0 up.

    `rows` are (nn, nn_task, nn_mov, d_main, topx, leftx, turn, vers) in nn order."""
    by_diameter = {}
    for row in rows:
        if row[1] == task:
            by_diameter.setdefault(row[3], []).append(row)
    for d_main, group in by_diameter.items():
        nns = [r[0] for r in group]
        if nns != list(range(nns[0], nns[0] + len(nns))):
            return f"diameter {d_main // 2}: rows not consecutive"
        versions = sorted({r[7] for r in group})
        if versions != list(range(len(versions))):
            return f"diameter {d_main // 2}: options {versions}"
    return None


def summarise(failures, count, what):
    """Prints each failure and the count of cases that passed; the exit code."""
    for failure in failures:
        print("FAIL", failure)
    print(f"{count - len(failures)} of {count} {what}")
    return 1 if failures else 0


def run_cases(cases, check, verbose):
    """Checks each case (a tuple of check's arguments, its name first) one by
    one; the problems found and the count of cases."""
    failures = []
    count = 0
    for case in cases:
        count += 1
        problem = check(*case)
        if problem:
            failures.append(problem)
        if verbose:
            print(problem or f"{case[0]}: ok", flush=True)
    return failures, count
