#!/usr/bin/env python3
"""Hands `millplan` hostile input files and options: the yard (--logs), the
order (--order) and the new order (--what-if) of plan, the task file of
import, the saw settings (--saw-file and --saw), the numbers of every
subcommand's options, the output folders (--out) of render, compare and plan,
and a full disk under them.

Every case is input no planner means: each must end within the time limit
with its expected exit code (never 0, never a signal), print a message that
names the file, option or folder (and the line or field where there is one),
keep its error stream short and printable (no NUL, no raw bytes, no echoed
megabyte), and leave the database exactly as it was.

The full disk is a small tmpfs mounted for the sweep; where mounting is
refused (not root) those cases are skipped, and the sweep says so.

usage: input_file_sweep.py MILLPLAN [--timeout S] [--verbose]
"""
import argparse
import json
import os
import sqlite3
import subprocess
import sys
import tempfile

from sweep_support import printable, run_cases, snapshot, summarise

# Diameters 200 to 240 of a small task; run with the band saw, 200 to 230 get
# options and 240 is left without a run.
TASK = {
    "nn": 1, "l": 4000,
    "sizes": [{"h": 25, "w": 100, "l": 3000, "stoim": 1.5},
              {"h": 32, "w": 150, "l": 4000, "stoim": 2.0}],
    "diameters": [{"d_main": d, "d_ext": d + 30} for d in (200, 210, 220, 230, 240)],
    "settings": {"d_start": 200, "d_fin": 230, "depth": 3, "w_cutt": 3},
}
LOGS = b"d_main,count,cost\n200,10,0.5\n230,10,0.5\n"
ORDER = b"h,w,l,min,max\n25,100,3000,5\n"
MEGABYTE = b"7" * (1 << 20)


def deep(levels):
    return b"[" * levels + b"]" * levels


def task_with(**change):
    task = dict(TASK, **change)
    return json.dumps(task).encode()


# (kind, file content or a special path, expected exit code, words of the message)
CSV_CASES = [
    ("empty file", b"", 2, "no "),
    ("blank lines only", b"\n\r\n \n", 2, "no "),
    ("header only", None, 2, "no "),
    ("semicolons after commas", b"200,1\n300;2\n", 2, "semicolon"),
    ("unknown column", b"size,count\n1,2\n", 2, "unknown column"),
    ("column twice", None, 2, "twice"),
    ("quote never closed", b'"200,1\n', 2, "quote"),
    ("NUL bytes", b"2\x0000,1\x00\n", 2, "line 1"),
    ("bytes that are no UTF-8", b"\xff\xfe\xfd,\x80\n", 2, "line 1"),
    ("a terminal escape", b"\x1b[2J\x1b]0;owned\x07,1\n", 2, "line 1"),
    ("a megabyte in one field", MEGABYTE + b",1\n", 2, "line 1"),
    ("a megabyte of commas", b"," * (1 << 20) + b"\n", 2, "line 1"),
    ("binary", bytes(range(256)) * 64, 2, "line"),
    ("a folder", "FOLDER", 2, "directory"),
    ("a missing file", "MISSING", 2, ""),
]
LOGS_CASES = [
    ("a decimal comma after commas", b"200,1,\"7,5\"\n", 2, "line 1, cost: \"7,5\" is not a decimal number (a decimal comma"),
    ("cost that aborts the LP solver", b"200,10,1e24\n", 2, "line 1, cost"),
    ("cost beyond a double", b"200,10,1e308\n", 2, "line 1, cost"),
    ("cost that loses the plan", b"200,1,1e17\n", 2, "line 1, cost"),
    ("cost not finite", b"200,10,inf\n", 2, "line 1, cost"),
    ("cost NaN", b"200,10,nan\n", 2, "line 1, cost"),
    ("count of 2^31", b"200,2147483648\n", 2, "line 1, count"),
    ("count above the bound", b"200,1000000\n", 2, "line 1, count"),
    ("every log without options", b"240,1\n", 2, "no log of the yard lies in a class with options"),
    ("diameter below the classes", b"195,1\n", 2,
     "line 1, d_main: diameter 195 is below the task's smallest class; its classes (table circ) "
     "are 200, 210, 220, 230, 240 mm (5 classes)"),
    ("a class above the bound", b"200,60000\n205,60000\n", 2,
     "line 2, count: class 200 mm would hold"),
    ("diameter twice", b"200,1\n200,1\n", 2, "line 2, d_main"),
    ("a hundred thousand lines", b"200,1\n" * 100000, 2, "line 2, d_main"),
]
ORDER_CASES = [
    ("min of 2^31", b"25,100,3000,2147483648\n", 2, "line 1, min"),
    ("min above the bound", b"25,100,3000,10000001\n", 2, "line 1, min"),
    ("max below min", b"25,100,3000,5,4\n", 2, "line 1, max"),
    ("size not of the task", b"25,100,3001,5\n", 2, "line 1, h,w,l"),
    ("size twice", b"25,100,3000,5\n25,100,3000,1\n", 2, "line 2, h,w,l"),
    ("negative min", b"25,100,3000,-1\n", 2, "line 1, min"),
]
IMPORT_CASES = [
    ("not JSON", b"sizes: 1\n", 1, "not valid JSON"),
    ("empty file", b"", 1, "not valid JSON"),
    ("a list, not a task", b"[1, 2]", 1, "task: expected an object"),
    ("nesting 50,000 deep in a field", b'{"l": ' + deep(50000) + b"}", 1, "task.l[0][0][0]: nested"),
    ("nesting 10,000 deep", deep(10000), 1, "nested deeper"),
    ("a megabyte in a field", b'{"l": "' + MEGABYTE + b'"}', 1, "task.l"),
    ("a megabyte unterminated", b'{"l": "' + MEGABYTE, 1, "not valid JSON"),
    ("a number of a thousand digits", b'{"l": 1' + b"0" * 1000 + b"}", 1, "not valid JSON"),
    ("a number beyond a double", b'{"l": 1e400}', 1, "not valid JSON"),
    ("NUL in a string", b'{"l": "a\x00b"}', 1, "not valid JSON"),
    ("escaped NUL and escape in a string", b'{"l": "a\\u0000\\u001b[2J"}', 1, "task.l"),
    ("bytes that are no UTF-8", b'{"l": "\xff\xfe"}', 1, "not valid JSON"),
    ("a key given twice", task_with()[:-1] + b', "l": 1}', 1, "task.l: the key is given twice"),
    ("task number 2^64 - 1", task_with(nn=2**64 - 1), 1, "task.nn: 18446744073709551615 is beyond"),
    ("log length 2^64 - 6000", task_with(l=2**64 - 6000), 1, "task.l: 18446744073709545616 is beyond"),
    ("log length 2^31", task_with(l=2**31), 1, "task.l: 2147483648 is beyond"),
    ("no sizes", task_with(sizes=[]), 1, "no board sizes"),
    ("no diameters", task_with(diameters=[]), 1, "no diameters"),
    ("a diameter twice", task_with(diameters=[{"d_main": 200, "d_ext": 230}] * 2), 1, "twice"),
    ("kerf beyond what a stored kerf may be", task_with(settings={"w_cutt": 101}), 1, "w_cutt"),
    ("log length 0", task_with(l=0), 1, "column l"),
    ("task number 0", task_with(nn=0), 1, "task.nn"),
    ("an unknown key", task_with(percent_zabolonn=30), 1, "unknown key"),
    ("a folder", "FOLDER", 2, "directory"),
    ("a missing file", "MISSING", 2, ""),
]

# Saw files of --saw-file: (kind, content, words). Each is refused with exit 2.
SAW_FILE_CASES = [
    ("a megabyte line of digits", b"7" * (1 << 20) + b"\n", "line 1"),
    ("a megabyte of digits as a value", b"band.feed=" + b"7" * (1 << 20) + b"\n", "line 1: band.feed"),
    ("a terminal title", b"band.feed=\x1b]0;pwned\x07\n", "line 1: band.feed"),
    ("a NUL in a value", b"band.feed=3\x000\n", "line 1: band.feed"),
    ("binary", bytes(range(256)) * 16, "line 1"),
    ("bytes that are no UTF-8", b"\xff\xfe=\x80\n", "line 1"),
    ("a key given twice", b"band.feed=30\nband.turn=8\nband.feed=31\n", "line 3: band.feed is given twice"),
    ("hexadecimal", b"band.feed=0x10\n", "line 1: band.feed"),
    ("a hexadecimal float", b"band.turn=0x1p3\n", "line 1: band.turn"),
    ("inf", b"band.feed=inf\n", "line 1: band.feed"),
    ("nan", b"band.set=nan\n", "line 1: band.set"),
    ("a feed of 1e-320", b"band.feed=1e-320\n", "line 1: band.feed"),
    ("a feed of 1e-300", b"band.feed=1e-300\n", "line 1: band.feed"),
    ("a time beyond a double", b"band.load=1e400\n", "line 1: band.load"),
    ("an unknown key after a byte-order mark", b"\xef\xbb\xbfband.speed=3\n", "line 1: unknown key \"band.speed\""),
    ("a folder", "FOLDER", "directory"),
    ("a missing file", "MISSING", ""),
]
DIGITS = "7" * 100000
# Options of every subcommand: (subcommand, arguments after its positionals, the
# option that must be named, words of the message). Each is refused with exit 2.
OPTION_CASES = [
    ("plan", ["--saw", "band.feed=1e-320"], "--saw", "band.feed"),
    ("plan", ["--saw", "band.feed=1e-300", "--objective", "value-per-hour"], "--saw", "band.feed"),
    ("plan", ["--saw", "band.feed=" + DIGITS], "--saw", "(100000 bytes)"),
    ("plan", ["--saw", "band.feed=30\x1b[31m"], "--saw", "\\x1B[31m"),
    ("plan", ["--saw", "band.feed=3\x1b]0;pwned\x07"], "--saw", "\\x07"),
    ("plan", ["--saw", "\ufeffband.feed=30"], "--saw", "unknown key"),
    ("plan", ["--saw", "band.feed=0x10"], "--saw", "0x10"),
    ("plan", ["--saw", "radial.turn=inf"], "--saw", "radial.turn"),
    ("plan", ["--shift-hours", "0x10"], "--shift-hours", "0x10"),
    ("plan", ["--shift-hours", "0x1p3"], "--shift-hours", "0x1p3"),
    ("plan", ["--shift-hours", "inf"], "--shift-hours", "inf"),
    ("plan", ["--shift-hours", "nan"], "--shift-hours", "nan"),
    ("plan", ["--shift-hours", "1e400"], "--shift-hours", "1e400"),
    ("plan", ["--shift-hours", " 8"], "--shift-hours", "8"),
    ("plan", ["--shift-hours", "0"], "--shift-hours", "0"),
    ("plan", ["--shift-hours", "24.5"], "--shift-hours", "24.5"),
    ("plan", ["--shift-hours", DIGITS], "--shift-hours", "(100000 bytes)"),
    ("plan", ["--shift-hours", "8", "--shifts", "0x2"], "--shifts", "0x2"),
    ("plan", ["--shift-hours", "8", "--shifts", "1.5"], "--shifts", "1.5"),
    ("plan", ["--shift-hours", "8", "--shifts", "1e3"], "--shifts", "1e3"),
    ("plan", ["--shift-hours", "8", "--shifts", "99999999999"], "--shifts", "99999999999"),
    ("plan", ["--time-limit", "0x10"], "--time-limit", "0x10"),
    ("plan", ["--time-limit", "inf"], "--time-limit", "inf"),
    ("plan", ["--objective", "\x1b[2J" + DIGITS], "--objective", "\\x1B[2J"),
    ("run", ["--depth", "0x3"], "--depth", "0x3"),
    ("run", ["--d-fin", "0x12c"], "--d-fin", "0x12c"),
    ("run", ["--kerf", "inf"], "--kerf", "inf"),
    ("run", ["--kerf", "0x1p1"], "--kerf", "0x1p1"),
    ("run", ["--threads", "0x2"], "--threads", "0x2"),
    ("run", ["--busy-timeout", "nan"], "--busy-timeout", "nan"),
    ("run", ["--saw", "band.feed=1e-320"], "--saw", "band.feed"),
    ("compare", ["--out", "OUT", "--kerf", "3,0x4"], "--kerf", "0x4"),
    ("compare", ["--out", "OUT", "--depth", "1e1"], "--depth", "1e1"),
    ("render", ["--out", "OUT", "--saw", "band.feed=1e-300"], "--saw", "band.feed"),
    ("init", [""], "DB", "an empty path names no database file"),
]
# Output folders: (kind, --out, words); every subcommand refuses each with exit 2
# before any work.
OUT_CASES = [
    ("an empty path", "", "an empty path names no folder"),
    ("a file", "FILE", "it is a file, not a folder"),
    ("a folder below a file", "FILE/out", "it is a file, not a folder"),
    ("a link to nothing", "DANGLING", "which does not exist"),
    ("a folder below a link to nothing", "DANGLING/out", "which does not exist"),
]


class Sweep:
    def __init__(self, millplan, folder, timeout):
        self.millplan = millplan
        self.folder = folder
        self.timeout = timeout
        self.env = dict(os.environ, MILLPLAN_GUARD_FOLDER=os.path.join(folder, "guard"))
        os.makedirs(self.env["MILLPLAN_GUARD_FOLDER"], mode=0o700)
        self.db = os.path.join(folder, "millstock.db")
        self.call(["init", self.db], check=True)
        self.call(["import", self.db, self.write("task.json", json.dumps(TASK).encode())], check=True)
        self.call(["run", "band", self.db, "1"], check=True)
        self.logs = self.write("logs.csv", LOGS)
        self.order = self.write("order.csv", ORDER)
        # The sound files plan: the sweep's refusals are the files' own.
        self.call(["plan", self.db, "1", "--logs", self.logs, "--order", self.order], check=True)

    def write(self, name, content):
        path = os.path.join(self.folder, name)
        if content == "FOLDER":
            os.makedirs(path, exist_ok=True)
        elif content != "MISSING":
            with open(path, "wb") as f:
                f.write(content)
        return path

    def call(self, arguments, check=False):
        return subprocess.run([self.millplan] + arguments, capture_output=True, timeout=self.timeout,
                              env=self.env, check=check)

    def case(self, name, arguments, path, code, words):
        before = snapshot(self.db)
        try:
            done = self.call(arguments)
        except subprocess.TimeoutExpired:
            return f"{name}: no answer within {self.timeout} s"
        problems = []
        if done.returncode != code:
            problems.append(f"exit code {done.returncode}, not {code}")
        err = done.stderr
        if len(err) > 1000 or not printable(err):
            problems.append(f"error stream of {len(err)} bytes, printable: {printable(err)}")
        message = err.decode("ascii", "replace")
        if os.path.basename(path) not in message or words not in message:
            problems.append(f"message without '{os.path.basename(path)}' and '{words}': {message[:300]!r}")
        if snapshot(self.db) != before:
            problems.append("the database changed")
        return f"{name}: " + "; ".join(problems) if problems else None


def header_for(role):
    return {"logs": b"d_main,count,cost\n", "order": b"h,w,l,min,max\n"}[role]


def column_twice(role):
    return {"logs": b"d_main,count,COUNT\n200,1,1\n", "order": b"h,w,l,min,MIN\n25,100,3000,1,1\n"}[role]


def cases(sweep):
    """(name, arguments, path of the hostile file, exit code, words)"""
    plan = ["plan", sweep.db, "1"]
    for role, own in (("logs", LOGS_CASES), ("order", ORDER_CASES), ("what-if", ORDER_CASES)):
        kind = "logs" if role == "logs" else "order"
        for n, (name, content, code, words) in enumerate(CSV_CASES + own):
            if content is None:
                content = header_for(kind) if name == "header only" else column_twice(kind)
            path = sweep.write(f"{role}-{n}.csv", content)
            files = {"logs": sweep.logs, "order": sweep.order}
            arguments = list(plan)
            if role == "what-if":
                arguments += ["--logs", files["logs"], "--order", files["order"], "--what-if", path]
            else:
                files[role] = path
                arguments += ["--logs", files["logs"], "--order", files["order"]]
            if role == "logs":
                arguments += ["--objective", "profit"]  # where log costs count
            yield f"plan --{role}: {name}", arguments, path, code, words
    for n, (name, content, code, words) in enumerate(IMPORT_CASES):
        path = sweep.write(f"task-{n}.json", content)
        yield f"import: {name}", ["import", sweep.db, path], path, code, words
    plan_timed = plan + ["--logs", sweep.logs, "--order", sweep.order, "--method", "band"]
    for n, (name, content, words) in enumerate(SAW_FILE_CASES):
        path = sweep.write(f"saw-{n}.txt", content)
        yield f"plan --saw-file: {name}", plan_timed + ["--saw-file", path], path, 2, words
    starts = {"plan": plan_timed, "run": ["run", "band", sweep.db, "1"],
              "compare": ["compare", sweep.db, "1"], "render": ["render", "band", sweep.db, "1"],
              "init": ["init"]}
    for n, (command, options, option, words) in enumerate(OPTION_CASES):
        options = [os.path.join(sweep.folder, f"out-{n}") if o == "OUT" else o for o in options]
        shown = " ".join(options)[:60].encode("ascii", "backslashreplace").decode()
        yield f"{command} {shown}", starts[command] + options, option, 2, words
    sweep.write("a-file", b"x")
    dangling = os.path.join(sweep.folder, "dangling")
    if not os.path.lexists(dangling):
        os.symlink(os.path.join(sweep.folder, "nowhere"), dangling)
    places = {"FILE": os.path.join(sweep.folder, "a-file"), "DANGLING": dangling}
    for name, out, words in OUT_CASES:
        first, _, rest = out.partition("/")
        out = os.path.join(places[first], rest) if first in places else out
        for command in ("render", "compare", "plan"):
            yield f"{command} --out {name}", starts[command] + ["--out", out], "--out", 2, words


def full_disk_cases(sweep, disk):
    """render, compare and plan writing to a disk that fills: exit 1, the file
    named and the reason in words."""
    starts = {"render": ["render", "band", sweep.db, "1"],
              "compare": ["compare", sweep.db, "1", "--d-start", "200", "--d-fin", "230"],
              "plan": ["plan", sweep.db, "1", "--logs", sweep.logs, "--order", sweep.order]}
    for command, start in starts.items():
        yield f"{command} on a full disk", start + ["--out", os.path.join(disk, command)], disk, 1, \
            "the disk is full"


class SmallDisk:
    """A tmpfs of 64 KB for the sweep's full disk, or None where mounting is refused."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "full-disk")
        os.makedirs(self.path)
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", self.path],
                              capture_output=True)
        self.mounted = done.returncode == 0
        self.why = done.stderr.decode(errors="replace").strip()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        if self.mounted:
            subprocess.run(["umount", self.path], check=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("millplan")
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder, SmallDisk(folder) as disk:
        sweep = Sweep(args.millplan, folder, args.timeout)
        every = list(cases(sweep))
        if disk.mounted:
            every += list(full_disk_cases(sweep, disk.path))
        else:
            print(f"the full-disk cases are skipped: a small tmpfs cannot be mounted ({disk.why})")
        failures, count = run_cases(every, sweep.case, args.verbose)
    return summarise(failures, count, "hostile input files, options and folders refused cleanly")


if __name__ == "__main__":
    sys.exit(main())
