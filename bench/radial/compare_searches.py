#!/usr/bin/env python3
"""Runs two builds of millplan on the same radial tasks and compares every row.

    python3 bench/radial/compare_searches.py OLD_MILLPLAN NEW_MILLPLAN \
        [--task bench/tasks/large_task_700.json] [--generated 12] [--lists 0] [--seed 1] \
        [--diameters 500,550,600,650,700] [--core] [--timeout 120]

    python3 bench/radial/compare_searches.py OLD NEW --generated 0 --lists 1 --core \
        --task bench/tasks/radial_sixty_task.json --task bench/tasks/radial_four_task.json \
        --diameters 100,200,300,400,500,600,700

Each task runs with and without the centre board, one diameter per run on one
worker thread, in a fresh database per build. A diameter agrees when both
builds end with the same exit code and write the same rows of `moving` (every
column but the running number `nn`, in `vers` and row order); a run stopped by
the combination limit agrees when both stop. Generated tasks are heavy ones: 25
to 35 sizes of five to seven thicknesses, few widths and prices (so that ties
are common), kerf 0 to 5 mm, 1 to 10 options, sometimes allowances, a sapwood
or a core, and some crowded with thin thicknesses so that the limit is reached.
--lists N adds N generated big lists: up to 60 sizes of two to five
thicknesses from 16 to 50 mm, 75 to 225 mm wide, 3 to 6 m long. --core runs
every task also with a core of 30 % of the diameter (`core`, `centre_core`).
Prints one line per task, variant and diameter (processor seconds and peak
resident memory of each build's process) and exits 1 on any difference; then,
per variant and diameter, the worst time and the largest peak over the tasks
for each build, their ratio, and how the worst time grows per 100 mm. A run
that takes longer than the timeout (wall seconds) is stopped and its diameter
reported as not compared (larger diameters of that task and variant are left
out; the summary then shows the old build's time as at least the timeout).
"""
import argparse
import json
import os
import random
import signal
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


def generated_list(seed):
    """A big cutting list: every thickness in every width and length, up to 60 sizes."""
    rng = random.Random(seed)
    while True:
        thicknesses = sorted(rng.sample([16, 19, 22, 25, 32, 40, 50], rng.randint(2, 5)))
        widths = sorted(rng.sample([75, 100, 125, 150, 175, 200, 225], rng.randint(3, 7)))
        lengths = sorted(rng.sample([3000, 4000, 5000, 6000], rng.randint(2, 4)))
        if len(thicknesses) * len(widths) * len(lengths) >= 40:
            break
    sizes = [{"h": h, "w": w, "l": l, "stoim": round(rng.uniform(1.0, 1.6), 3), "q": False}
             for h in thicknesses for w in widths for l in lengths]
    rng.shuffle(sizes)
    return {"l": max(lengths), "sizes": sizes[:60],
            "diameters": [{"d_main": d, "d_ext": d + rng.choice([0, 25, 54]), "v": 0}
                          for d in range(100, 710, 10)],
            "settings": {"depth": rng.randint(1, 6), "w_cutt": rng.choice([3, 4, 5])}}


def run(millplan, db, diameter, board_center, timeout):
    """Exit code (None when stopped), rows, processor seconds, peak resident MB.

    /usr/bin/time starts the run, so that the peak is that of millplan alone (a
    process forked from this script would count the script's own memory)."""
    with tempfile.NamedTemporaryFile("r") as measured:
        process = subprocess.Popen(
            ["/usr/bin/time", "-f", "%U %S %M", "-o", measured.name, millplan, "run", "radial",
             db, "1", "--d-start", str(diameter), "--d-fin", str(diameter), "--threads", "1",
             "--board-center" if board_center else "--no-board-center"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            code = process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)  # the timer and the run it started
            process.wait()
            return None, [], timeout, 0.0
        fields = measured.read().split()[-3:]
    user, system, kilobytes = float(fields[0]), float(fields[1]), float(fields[2])
    with sqlite3.connect(db) as connection:
        rows = connection.execute(ROWS).fetchall()
    return code, rows, user + system, kilobytes / 1024.0


def print_summary(worst, diameters, timeout):
    """Per variant and diameter: worst time and largest peak of each build."""
    print("\nper variant and diameter, over the tasks: worst processor seconds and largest "
          "peak MB of each build (one worker)")
    print(f"{'variant':12} {'d':>4} {'old s':>8} {'new s':>8} {'ratio':>7} {'old MB':>7} "
          f"{'new MB':>7} {'old x/100mm':>11} {'new x/100mm':>11}")
    for variant in sorted({v for v, _ in worst}):
        previous = None
        for diameter in diameters:
            entry = worst.get((variant, diameter))
            if entry is None:
                continue
            old_s, new_s, old_mb, new_mb, stopped = entry
            old_text = f"{'>' if stopped else ''}{old_s:.3f}"
            growth = ["", ""]
            if previous is not None and diameter - previous[0] > 0:
                steps = (diameter - previous[0]) / 100.0
                for i, (now, before) in enumerate(((old_s, previous[1]), (new_s, previous[2]))):
                    if before > 0:
                        growth[i] = f"{(now / before) ** (1.0 / steps):.2f}"
            previous = (diameter, old_s, new_s)
            ratio = old_s / new_s if new_s > 0 else 0.0
            print(f"{variant:12} {diameter:4} {old_text:>8} {new_s:8.3f} {ratio:7.1f} "
                  f"{old_mb:7.1f} {new_mb:7.1f} {growth[0]:>11} {growth[1]:>11}")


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
    parser.add_argument("--lists", type=int, default=0)
    parser.add_argument("--core", action="store_true")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--diameters", default="500,550,600,650,700")
    parser.add_argument("--timeout", type=float, default=120.0)
    args = parser.parse_args()
    diameters = [int(d) for d in args.diameters.split(",")]

    differences = 0
    compared = 0
    worst = {}  # (variant, diameter) -> old s, new s, old MB, new MB, old stopped
    with tempfile.TemporaryDirectory() as folder:
        def write(name, task):
            path = os.path.join(folder, name)
            with open(path, "w") as out:
                json.dump(dict(task, nn=1), out)
            return path
        tasks = []
        for path in args.task:
            with open(path) as source:
                tasks.append((os.path.basename(path), json.load(source)))
        for seed in range(args.seed, args.seed + args.generated):
            tasks.append((f"seed {seed}", generated_task(seed, diameters)))
        for seed in range(args.seed, args.seed + args.lists):
            tasks.append((f"list {seed}", generated_list(seed)))
        for name, task in tasks:
            variants = [("", task)]
            if args.core:
                variants.append(("core", dict(task, checked_nuclear=True, percent_nuclear=30)))
            for core, variant_task in variants:
                path = write("task.json", variant_task)
                for board_center in (False, True):
                    variant = "_".join(part for part in ("centre" if board_center else "", core)
                                       if part) or "plain"
                    old_db = fresh_database(args.old, folder, "old.db", path)
                    new_db = fresh_database(args.new, folder, "new.db", path)
                    for diameter in diameters:
                        where = f"{name:28} {variant:11} d {diameter}:"
                        # The new build first: a run stopped by the timeout ends
                        # with its timer, and the next run must not meet its leftovers.
                        new_code, new_rows, new_s, new_mb = run(args.new, new_db, diameter,
                                                                board_center, args.timeout)
                        old_code, old_rows, old_s, old_mb = run(args.old, old_db, diameter,
                                                                board_center, args.timeout)
                        key = (variant, diameter)
                        before = worst.get(key, (0.0, 0.0, 0.0, 0.0, False))
                        worst[key] = (max(before[0], old_s), max(before[1], new_s),
                                      max(before[2], old_mb), max(before[3], new_mb),
                                      before[4] or old_code is None)
                        if new_code is None or old_code is None:
                            build = "old" if old_code is None else "new"
                            print(f"{where} not compared, the {build} build took over "
                                  f"{args.timeout:.0f} s (new: exit {new_code}, {new_s:.3f} s, "
                                  f"{new_mb:.1f} MB)", flush=True)
                            if new_code is None:
                                break  # larger diameters take longer still
                            continue
                        same = old_code == new_code and old_rows == new_rows
                        compared += 1
                        differences += 0 if same else 1
                        print(f"{where} "
                              f"exit {old_code}/{new_code}, {len(old_rows):4} rows, "
                              f"{old_s:7.3f} s / {new_s:7.3f} s, {old_mb:6.1f} / {new_mb:6.1f} MB"
                              f"  {'same' if same else 'DIFFERENT'}", flush=True)
                    os.remove(old_db)
                    os.remove(new_db)
    print_summary(worst, diameters, args.timeout)
    print(f"{compared - differences} of {compared} diameters agree")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
