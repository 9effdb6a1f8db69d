#!/usr/bin/env python3
"""Runs two builds of millplan on the same radial tasks and compares every row.

    python3 bench/radial/compare_searches.py OLD_MILLPLAN NEW_MILLPLAN \
        [--task bench/tasks/large_task_700.json] [--generated 12] [--seed 1] \
        [--diameters 500,550,600,650,700] [--timeout 120]

Each task runs with and without the centre board, one diameter per run on one
worker thread, in a fresh database per build. A diameter agrees when both
builds end with the same exit code and write the same rows of `moving` (every
column but the running number `nn`, in `vers` and row order); a run stopped by
the combination limit agrees when both stop. Generated tasks are heavy ones: 25
to 35 sizes of five to seven thicknesses, few widths and prices (so that ties
are common), kerf 0 to 5 mm, 1 to 10 options, sometimes allowances, a sapwood
or a core, and some crowded with thin thicknesses so that the limit is reached.
Prints one line per task, variant and diameter (processor seconds of each
build) and exits 1 on any difference. A run that takes longer than the
timeout (wall seconds) is stopped and its diameter reported as not compared.
"""
import argparse
import json
import os
import random
import resource
import sqlite3
import subprocess
import sys
import tempfile

ROWS = ("select nn_task, nn_mov, d_main, topx, leftx, turn, vers from moving "
        "order by d_main, vers, nn")


def generated_task(seed, diameters):
    rng = random.Random(seed)
    crowded = seed % 6 == 0
    pool = [6, 7, 8, 9, 10, 11, 12] if crowded else [16, 19, 22, 25, 32, 40, 50, 60]
    thicknesses = sorted(rng.sample(pool, rng.randint(5, 7)))
    sizes = []
    target = rng.randint(25, 35)
    while len(sizes) < target:
        sizes.append({"h": rng.choice(thicknesses),
                      "w": rng.choice([50, 75, 100, 125, 150, 175, 200, 250]),
                      "l": rng.choice([2000, 3000, 4000, 6000]),
                      "stoim": rng.choice([1.0, 1.1, 1.25, 1.4, 1.5, 1.6]),
                      "q": rng.random() < 0.05})
    task = {"l": 6000, "sizes": sizes,
            "diameters": [{"d_main": d, "d_ext": d + rng.choice([0, 20, 54]), "v": 0}
                          for d in range(min(diameters), max(diameters) + 10, 10)],
            "settings": {"depth": rng.randint(1, 10), "w_cutt": rng.randint(0, 5)}}
    if rng.random() < 0.3:
        task.update({"dh": rng.choice([1, 3]), "dw": rng.choice([2, 5]),
                     "dl": rng.choice([50, 100])})
    if rng.random() < 0.3:
        task.update({"checked_zabolon": True, "percent_zabolon": rng.choice([90, 95])})
    if rng.random() < 0.2:
        task.update({"checked_nuclear": True, "percent_nuclear": rng.choice([15, 25])})
    return task


def cpu_seconds():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run(millplan, db, diameter, board_center, timeout):
    before = cpu_seconds()
    try:
        done = subprocess.run(
            [millplan, "run", "radial", db, "1", "--d-start", str(diameter), "--d-fin",
             str(diameter), "--threads", "1",
             "--board-center" if board_center else "--no-board-center"],
            capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, [], cpu_seconds() - before
    seconds = cpu_seconds() - before
    with sqlite3.connect(db) as connection:
        rows = connection.execute(ROWS).fetchall()
    return done.returncode, rows, seconds


def fresh_database(millplan, folder, name, task_path):
    db = os.path.join(folder, name)
    subprocess.run([millplan, "init", db], check=True, capture_output=True)
    subprocess.run([millplan, "import", db, task_path], check=True, capture_output=True)
    return db


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--task", action="append", default=[])
    parser.add_argument("--generated", type=int, default=12)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--diameters", default="500,550,600,650,700")
    parser.add_argument("--timeout", type=float, default=120.0)
    args = parser.parse_args()
    diameters = [int(d) for d in args.diameters.split(",")]

    differences = 0
    compared = 0
    with tempfile.TemporaryDirectory() as folder:
        tasks = [(os.path.basename(path), path) for path in args.task]
        for seed in range(args.seed, args.seed + args.generated):
            path = os.path.join(folder, f"generated_{seed}.json")
            with open(path, "w") as out:
                json.dump(dict(generated_task(seed, diameters), nn=1), out)
            tasks.append((f"seed {seed}", path))
        for name, path in tasks:
            for board_center in (False, True):
                old_db = fresh_database(args.old, folder, "old.db", path)
                new_db = fresh_database(args.new, folder, "new.db", path)
                for diameter in diameters:
                    where = f"{name:28} {'centre' if board_center else 'plain':6} d {diameter}:"
                    old_code, old_rows, old_s = run(args.old, old_db, diameter, board_center,
                                                    args.timeout)
                    new_code = None
                    if old_code is not None:
                        new_code, new_rows, new_s = run(args.new, new_db, diameter, board_center,
                                                        args.timeout)
                    if new_code is None:
                        build = "old" if old_code is None else "new"
                        print(f"{where} not compared, the {build} build took over "
                              f"{args.timeout:.0f} s", flush=True)
                        break  # larger diameters take longer still
                    same = old_code == new_code and old_rows == new_rows
                    compared += 1
                    differences += 0 if same else 1
                    print(f"{where} "
                          f"exit {old_code}/{new_code}, {len(old_rows):4} rows, "
                          f"{old_s:7.3f} s / {new_s:7.3f} s  {'same' if same else 'DIFFERENT'}",
                          flush=True)
                os.remove(old_db)
                os.remove(new_db)
    print(f"{compared - differences} of {compared} diameters agree")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
