#!/usr/bin/env python3
"""The database as a hostile host leaves it, through `millplan run`, `import`,
`check`, `render` and `plan`: table moving without a column the run writes or
with a rule that refuses its rows, locks of every kind held by another
program (within and past the busy timeout), damaged and read-only database
files, and kill -9 during a run and during an import.

Each command must end within the time limit with its exit code (never by a
signal); a refusal must keep its error stream under 1,000 printable bytes,
name what it refuses and leave the database file exactly as it was (0 rows
deleted). A killed run or import must leave the file sound, every diameter
whole, the other task's rows as they were, and the task either old or new.

usage: database_sweep.py MILLPLAN DEMO_TASK.json [--jobs N] [--timeout S]
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

from sweep_support import printable, summarise, whole_diameters

# Table moving as a host may have reshaped it; each refuses the run's rows.
MOVING_SETUPS = [
    ("without vers", "alter table moving drop column vers", "no column named vers"),
    ("without turn", "alter table moving drop column turn", "no column named turn"),
    ("without topx", "alter table moving drop column topx", "no column named topx"),
    ("without leftx", "alter table moving drop column leftx", "no column named leftx"),
    ("without nn_mov", "alter table moving drop column nn_mov", "no column named nn_mov"),
    ("without d_main", "alter table moving drop column d_main", "no column named d_main"),
    ("without nn_task", "drop index moving_task; alter table moving drop column nn_task",
     "no column named nn_task"),
    ("nn renamed", "alter table moving rename column nn to nr", "table moving cannot be used"),
    ("a NOT NULL column of the host's",
     "create table m2 as select *, 'host' as drawn_by from moving; drop table moving; "
     "create table moving (nn integer primary key, nn_task integer, nn_mov integer, "
     "d_main integer, topx integer, leftx integer, turn integer, vers integer, "
     "drawn_by text not null); insert into moving select * from m2; drop table m2",
     "NOT NULL constraint failed: moving.drawn_by"),
    ("a CHECK of the host's",
     "create table m2 as select * from moving; drop table moving; "
     "create table moving (nn integer primary key, nn_task integer, nn_mov integer, "
     "d_main integer, topx integer, leftx integer, turn integer, vers integer check (vers < 0)); "
     "insert into moving select * from m2 where 0; drop table m2",
     "CHECK constraint failed"),
    ("a trigger that refuses rows",
     "create trigger no_rows before insert on moving begin select raise(abort, 'the host "
     "locked the results'); end", "the host locked the results"),
    ("a trigger that refuses deletes",
     "create trigger no_delete before delete on moving begin select raise(abort, 'the host "
     "keeps these rows'); end", "the host keeps these rows"),
    ("moving a view", "alter table moving rename to moving_rows; "
     "create view moving as select * from moving_rows", "moving"),
    ("no table moving", "drop table moving", "moving"),
]

LOCKS = ["RESERVED", "PENDING", "EXCLUSIVE"]

# Holds a lock on the database file, says "locked" once it has it and lets
# it go after HOLD seconds.
LOCK_HOLDER = r"""
import sqlite3, sys, threading, time
db, kind, hold = sys.argv[1], sys.argv[2], float(sys.argv[3])
def connect():
    return sqlite3.connect(db, isolation_level=None, timeout=600, check_same_thread=False)
if kind == "PENDING":
    reader = connect()
    reader.execute("begin")
    reader.execute("select count(*) from tasks").fetchall()
    writer = connect()
    writer.execute("begin immediate")
    writer.execute("update tasks set dh = dh")
    committing = threading.Thread(target=lambda: writer.execute("commit"))
    committing.start()  # waits for the reader, holding PENDING
    time.sleep(0.2)
    print("locked", flush=True)
    time.sleep(hold)
    reader.execute("commit")
    committing.join()
else:
    host = connect()
    host.execute("begin immediate" if kind == "RESERVED" else "begin exclusive")
    host.execute("update tasks set dh = dh")
    print("locked", flush=True)
    time.sleep(hold)
    host.execute("commit")
"""


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def moving_rows(db):
    with sqlite3.connect(db) as con:
        return con.execute("select nn, nn_task, nn_mov, d_main, topx, leftx, turn, vers "
                           "from moving order by nn").fetchall()


class Sweep:
    def __init__(self, millplan, demo, folder, timeout):
        self.millplan = millplan
        self.timeout = timeout
        self.folder = folder
        self.base = os.path.join(folder, "base.db")
        with open(demo) as f:
            self.task = json.load(f)
        self.call(folder, ["init", self.base], check=True)
        for nn in (1, 2):  # task 2 is the bystander
            self.task["nn"] = nn
            self.call(folder, ["import", self.base, self.write(folder, f"task{nn}.json", self.task)],
                      check=True)
        with sqlite3.connect(self.base) as con:
            con.execute("update parameters1 set d_start = 180, d_fin = 240, depth = 3")
        for nn in ("2", "1"):
            self.call(folder, ["run", "band", self.base, nn], check=True)
        self.logs = self.write(folder, "logs.csv", "220,5\n240,5\n")
        self.order = self.write(folder, "order.csv", "25,100,3000,0\n")

    @staticmethod
    def write(folder, name, content):
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write(content if isinstance(content, str) else json.dumps(content))
        return path

    def env(self, folder, **extra):
        guard = os.path.join(folder, "guard")
        os.makedirs(guard, mode=0o700, exist_ok=True)
        return dict(os.environ, MILLPLAN_GUARD_FOLDER=guard, **extra)

    def call(self, folder, arguments, check=False, prefix=(), **env):
        return subprocess.run(list(prefix) + [self.millplan] + arguments, capture_output=True,
                              timeout=self.timeout, env=self.env(folder, **env), check=check)

    def fresh(self, folder):
        db = os.path.join(folder, "millstock.db")
        shutil.copy(self.base, db)
        return db

    def judge(self, name, done, codes, words, db=None, before=None):
        """The command's end: its exit code, a short printable message naming
        what it refuses, and a refusal that left the file as it was."""
        problems = []
        if done.returncode not in codes:
            problems.append(f"exit code {done.returncode}, not {codes}: "
                            f"{done.stderr.decode('ascii', 'replace')[-300:]!r}")
        if done.returncode != 0:
            err = done.stderr
            if len(err) > 1000 or not printable(err):
                problems.append(f"error stream of {len(err)} bytes, printable: {printable(err)}")
            if words not in err.decode("ascii", "replace"):
                problems.append(f"message without {words!r}: {err[:300]!r}")
            if db and before and digest(db) != before:
                problems.append("refused, yet the database file changed")
        return f"{name}: " + "; ".join(problems) if problems else None

    # Table moving that cannot take the run's rows: refused, nothing deleted.
    def moving_case(self, label, setup, words, method, extra):
        with tempfile.TemporaryDirectory() as folder:
            db = self.fresh(folder)
            with sqlite3.connect(db) as con:
                con.executescript(setup)
            before = digest(db)
            done = self.call(folder, ["run", method, db, "1"] + extra)
            return self.judge(f"run {method} {' '.join(extra)}, moving {label}", done, (1,), words,
                              db, before)

    # Another program's lock: waited for and said so; past the timeout the
    # run is refused before anything is stored or deleted.
    def lock_case(self, kind, command, hold):
        with tempfile.TemporaryDirectory() as folder:
            db = self.fresh(folder)
            task = self.write(folder, "task.json", dict(self.task, nn=3))
            arguments = {"run": ["run", "radial", db, "1", "--busy-timeout", "1"],
                         "import": ["import", db, task]}[command]
            before = digest(db)
            holder = subprocess.Popen([sys.executable, "-c", LOCK_HOLDER, db, kind, str(hold)],
                                      stdout=subprocess.PIPE, text=True)
            try:
                if holder.stdout.readline().strip() != "locked":
                    return f"{command} under {kind}: the lock could not be taken"
                done = self.call(folder, arguments, MILLPLAN_BUSY_TIMEOUT="1")
            finally:
                holder.wait(timeout=self.timeout)
            name = f"{command} under {kind} held {hold} s"
            problem = self.judge(name, done, (1,) if hold > 1 else (0,), "database is locked", db,
                                 before)
            if problem:
                return problem
            if command == "run" and b"waiting for the database" not in done.stderr:
                return f"{name}: no 'waiting for the database' line"
            torn = whole_diameters(moving_rows(db), 1) if done.returncode == 0 else None
            return f"{name}: {torn}" if torn else None

    # A damaged file: refused with its reason, never a crash, the file kept.
    def damaged_case(self, label, damage, command):
        with tempfile.TemporaryDirectory() as folder:
            db = self.fresh(folder)
            with open(db, "r+b") as f:
                damage(f)
            before = digest(db)
            task = self.write(folder, "task.json", dict(self.task, nn=3))
            arguments = {
                "run": ["run", "band", db, "1"],
                "import": ["import", db, task],
                "check": ["check", "band", db, "1"],
                "render": ["render", "band", db, "1", "--out", os.path.join(folder, "r")],
                "plan": ["plan", db, "1", "--logs", self.logs, "--order", self.order],
            }[command]
            done = self.call(folder, arguments)
            return self.judge(f"{command} of a database {label}", done, (1, 2), "", db, before)

    # A database the user may not write: run and import refuse before they
    # change anything; check reads it.
    def read_only_case(self, label, command):
        with tempfile.TemporaryDirectory() as top:
            folder = os.path.join(top, "data")
            os.makedirs(folder)
            db = self.fresh(folder)
            task = self.write(folder, "task.json", dict(self.task, nn=3))
            prefix = ()
            if os.geteuid() == 0:  # root writes anything: run as nobody
                prefix = ("setpriv", "--reuid=65534", "--regid=65534", "--clear-groups")
                os.chmod(top, 0o755)
                for path in (folder, os.path.join(folder, "guard")):
                    os.makedirs(path, exist_ok=True)
                    os.chown(path, 65534, 65534)
                os.chmod(os.path.join(folder, "guard"), 0o700)
                os.chmod(task, 0o644)
            if label == "file read-only":
                os.chmod(db, 0o444)
                os.chmod(folder, 0o777 if os.geteuid() == 0 else 0o755)
            else:
                os.chmod(db, 0o666)
                os.chmod(folder, 0o555)
            before = digest(db)
            arguments = {"run": ["run", "band", db, "1"], "import": ["import", db, task],
                         "check": ["check", "band", db, "1"]}[command]
            done = self.call(folder, arguments, prefix=prefix)
            os.chmod(folder, 0o755)
            codes, words = ((0,), "") if command == "check" else ((1,), "read")
            return self.judge(f"{command} of a database, {label}", done, codes, words, db, before)

    # kill -9 in the middle of a run: the committed diameters stay whole and
    # known to be this run's, the rest is rolled back, a rerun is sound.
    def killed_run_case(self, delay, extra):
        with tempfile.TemporaryDirectory() as folder:
            db = self.fresh(folder)
            with sqlite3.connect(db) as con:  # a tenth of a second or so of writing diameters
                con.execute("update parameters1 set d_start = 140, d_fin = 400, depth = 25")
            before = moving_rows(db)
            bystander = [r for r in before if r[1] == 2]
            # Best mode writes only once it has searched every diameter: on one
            # worker that takes a second or two.
            threads = "1" if extra else "2"
            run = subprocess.Popen(
                [self.millplan, "run", "band", db, "1", "--threads", threads] + extra,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.env(folder))
            time.sleep(delay)
            run.send_signal(signal.SIGKILL)
            run.wait()
            name = f"run {' '.join(extra)} killed after {delay} s"
            if extra and moving_rows(db) != before:
                return f"{name}: killed while it searched, yet moving changed"
            with sqlite3.connect(db) as con:
                if con.execute("pragma integrity_check").fetchone()[0] != "ok":
                    return f"{name}: the database is damaged"
            rows = moving_rows(db)
            if [r for r in rows if r[1] == 2] != bystander:
                return f"{name}: the other task's rows changed"
            torn = whole_diameters(rows, 1)
            if torn:
                return f"{name}: {torn}"
            check = self.call(folder, ["check", "radial", db, "1"])
            if any(r[1] == 1 for r in rows) and check.returncode not in (1, 2):
                return f"{name}: check radial read rows of band run, exit {check.returncode}"
            rerun = self.call(folder, ["run", "band", db, "1", "--d-fin", "200"])
            if rerun.returncode != 0:
                return f"{name}: the rerun failed: {rerun.stderr[-300:]!r}"
            return whole_diameters(moving_rows(db), 1)

    # kill -9 in the middle of an import that replaces task 1: the task is
    # either the old one with its rows or the new one without them.
    def killed_import_case(self, delay):
        with tempfile.TemporaryDirectory() as folder:
            db = self.fresh(folder)
            big = dict(self.task, nn=1,
                       sizes=[{"h": 10 + i % 900, "w": 10 + i // 900, "l": 3000, "stoim": 1.0}
                              for i in range(40000)])
            path = self.write(folder, "big.json", big)
            with sqlite3.connect(db) as con:
                old = (con.execute("select count(*) from mov where nn_task = 1").fetchone()[0],
                       con.execute("select count(*) from moving where nn_task = 1").fetchone()[0])
            bystander = [r for r in moving_rows(db) if r[1] == 2]
            job = subprocess.Popen([self.millplan, "import", db, path], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, env=self.env(folder))
            time.sleep(delay)
            job.send_signal(signal.SIGKILL)
            job.wait()
            name = f"import killed after {delay} s"
            with sqlite3.connect(db) as con:
                if con.execute("pragma integrity_check").fetchone()[0] != "ok":
                    return f"{name}: the database is damaged"
                now = (con.execute("select count(*) from mov where nn_task = 1").fetchone()[0],
                       con.execute("select count(*) from moving where nn_task = 1").fetchone()[0])
            if now not in (old, (40000, 0)):
                return f"{name}: sizes and rows {now}, neither old {old} nor new (40000, 0)"
            if [r for r in moving_rows(db) if r[1] == 2] != bystander:
                return f"{name}: the other task's rows changed"
            return None


def damages():
    def truncate(f):
        f.seek(0, 2)
        f.truncate(f.tell() // 2)

    def header(f):
        f.write(b"\x00not a database at all\xff" * 4)

    def zeros(f):
        f.seek(0, 2)
        size = f.tell()
        f.seek(0)
        f.write(b"\x00" * size)

    def empty(f):
        f.truncate(0)

    def middle(f):
        f.seek(0, 2)
        size = f.tell()
        for offset in range(4096 * 2, size, 4096 * 3):  # every third page from the third
            f.seek(offset)
            f.write(b"\xde\xad\xbe\xef" * 64)

    return [("cut in half", truncate), ("with a foreign header", header), ("of zeros", zeros),
            ("of no bytes", empty), ("with pages overwritten", middle)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("millplan")
    parser.add_argument("demo")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        sweep = Sweep(args.millplan, args.demo, folder, args.timeout)
        cases = []
        for label, setup, words in MOVING_SETUPS:
            for method, extra in (("band", []), ("radial", []), ("band", ["--best"])):
                cases.append((f"moving {label}, {method}",
                              lambda l=label, s=setup, w=words, m=method, e=extra:
                              sweep.moving_case(l, s, w, m, e)))
        for kind in LOCKS:
            for command in ("run", "import"):
                for hold in (0.8, 3.0):
                    cases.append((f"{command} under {kind}",
                                  lambda k=kind, c=command, h=hold: sweep.lock_case(k, c, h)))
        for label, damage in damages():
            for command in ("run", "import", "check", "render", "plan"):
                cases.append((f"{command} {label}",
                              lambda l=label, d=damage, c=command: sweep.damaged_case(l, d, c)))
        for label in ("file read-only", "folder read-only"):
            for command in ("run", "import", "check"):
                cases.append((f"{command} {label}",
                              lambda l=label, c=command: sweep.read_only_case(l, c)))
        for delay, extra in ((0.02, []), (0.05, []), (0.08, []), (0.12, []), (0.5, ["--best"])):
            cases.append((f"run {' '.join(extra)} killed {delay}",
                          lambda d=delay, e=extra: sweep.killed_run_case(d, e)))
        for delay in (0.05, 0.2, 0.5, 1.0):
            cases.append((f"import killed {delay}", lambda d=delay: sweep.killed_import_case(d)))

        def attempt(case):
            name, run = case
            try:
                return name, run()
            except subprocess.TimeoutExpired:
                return name, f"{name}: no answer within {args.timeout} s"

        failures = []
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for name, problem in pool.map(attempt, cases):
                if problem:
                    failures.append(problem)
                if args.verbose:
                    print(f"{name}: {problem or 'ok'}", flush=True)
    return summarise(failures, len(cases), "database cases end cleanly")


if __name__ == "__main__":
    sys.exit(main())
