#!/usr/bin/env python3
"""Hands `millplan yard` and `millplan plan --yard` hostile yard files:
harvesters' production files (XML) and log tables (CSV) no harvester or
scanner writes, among them entity bombs, external entities and 100 MB of stems.

Every case must end within the time limit with exit code 2 (never 0, never a
signal), print a short printable message that names the file and the line,
element or column where there is one, write nothing (the output folder is not
made) and leave the database as it was.

usage: yard_file_sweep.py MILLPLAN [--timeout S] [--verbose]
"""
import argparse
import json
import os
import sqlite3
import subprocess
import sys
import tempfile

from sweep_support import printable, run_cases, snapshot, summarise

TASK = {
    "nn": 1, "l": 4000,
    "sizes": [{"h": 25, "w": 100, "l": 3000, "stoim": 1.5},
              {"h": 32, "w": 150, "l": 4000, "stoim": 2.0}],
    "diameters": [{"d_main": d, "d_ext": d + 30} for d in (200, 210, 220, 230)],
    "settings": {"d_start": 200, "d_fin": 230, "depth": 3, "w_cutt": 3},
}
ORDER = b"25,100,3000,5\n"

HEAD = (b'<?xml version="1.0" encoding="UTF-8"?>\n'
        b'<HarvestedProduction xmlns="urn:skogforsk:stanford2010" version="3.4" '
        b'diameterUnit="mm" lengthUnit="cm" volumeUnit="m3">\n<Machine>\n'
        b"<SpeciesGroupDefinition><SpeciesGroupKey>1</SpeciesGroupKey>"
        b"<SpeciesGroupName>Gran</SpeciesGroupName></SpeciesGroupDefinition>\n"
        b"<ProductDefinition><ProductKey>1</ProductKey><ClassifiedProductDefinition>"
        b"<ProductName>Timmer</ProductName><ProductGroupName>Sawlog</ProductGroupName>"
        b"</ClassifiedProductDefinition></ProductDefinition>\n")
TAIL = b"</Machine>\n</HarvestedProduction>\n"


def stem(key=1, length=b"410", top=b"205", units=b""):
    return (b"<Stem><StemKey>%d</StemKey><SpeciesGroupKey>1</SpeciesGroupKey>"
            b"<SingleTreeProcessedStem><StemDiameters diameterCategory=\"Over bark\">"
            b"<DiameterValue diameterPosition=\"0\">250</DiameterValue>"
            b"<DiameterValue diameterPosition=\"450\">210</DiameterValue></StemDiameters>"
            b"<Log><LogKey>1</LogKey><ProductKey>1</ProductKey><LogMeasurement>"
            b"<LogLength%s>%s</LogLength><LogDiameter logDiameterCategory=\"Top ub\">%s</LogDiameter>"
            b"</LogMeasurement></Log></SingleTreeProcessedStem></Stem>\n" % (key, units, length, top))


GOOD = HEAD + stem() + TAIL
ROOT = GOOD[GOOD.index(b"<HarvestedProduction"):]


def with_doctype(doctype):
    return b'<?xml version="1.0"?>\n' + doctype + b"\n" + ROOT


LAUGHS = (b'<!DOCTYPE h [<!ENTITY a "lol">' +
          b"".join(b'<!ENTITY %c "%s">' % (ord("b") + i, (b"&%c;" % (ord("a") + i)) * 10)
                   for i in range(9)) + b"]>")
ROOT_WITH_BOMB = ROOT.replace(b"<StemKey>1</StemKey>", b"<StemKey>&j;</StemKey>")

# (name, content, words of the message)
XML_CASES = [
    ("truncated", GOOD[: len(GOOD) // 2], "the XML cannot be read"),
    ("cut inside a tag", GOOD[:-12], "the XML cannot be read"),
    ("billion laughs", b'<?xml version="1.0"?>\n' + LAUGHS + b"\n" + ROOT_WITH_BOMB, "DOCTYPE"),
    ("external entity", with_doctype(b'<!DOCTYPE h [<!ENTITY e SYSTEM "file:///etc/passwd">]>'), "DOCTYPE"),
    ("parameter entity", with_doctype(b'<!DOCTYPE h [<!ENTITY % p SYSTEM "http://example.org/x">%p;]>'), "DOCTYPE"),
    ("undeclared entity", GOOD.replace(b"<StemKey>1", b"<StemKey>&x;1"), "element StemKey"),
    ("a number beyond a double", HEAD + stem(length=b"1e400") + TAIL, "element LogLength"),
    ("a thousand digits", HEAD + stem(length=b"9" * 1000) + TAIL, "element LogLength"),
    ("a length of a kilometre", HEAD + stem(length=b"100000") + TAIL, "element LogLength"),
    ("a negative length", HEAD + stem(length=b"-410") + TAIL, "element LogLength"),
    ("a diameter of nothing", HEAD + stem(top=b"0") + TAIL, "element LogDiameter"),
    ("missing units", GOOD.replace(b' diameterUnit="mm" lengthUnit="cm"', b""), "no lengthUnit"),
    ("an unknown unit", GOOD.replace(b'lengthUnit="cm"', b'lengthUnit="ft"'), "lengthUnit"),
    ("a stem with no logs", HEAD + stem().split(b"<Log>")[0] + b"</SingleTreeProcessedStem></Stem>" + TAIL,
     "element Stem"),
    ("no stems", HEAD + TAIL, "holds no Stem"),
    ("version 4", GOOD.replace(b'version="3.4"', b'version="4.0"'), "version"),
    ("another namespace", GOOD.replace(b"urn:skogforsk:stanford2010", b"urn:x"), "namespace"),
    ("nested 100,000 deep", GOOD.replace(b"<Machine>", b"<Machine>" + b"<x>" * 100000 + b"</x>" * 100000),
     "nested more than"),
    ("NUL bytes", GOOD.replace(b"Gran", b"Gr\x00an"), ""),
    ("a product never defined", GOOD.replace(b"<ProductKey>1</ProductKey><LogMeasurement>",
                                             b"<ProductKey>7</ProductKey><LogMeasurement>"), "element Log"),
    ("100 MB of stems", "BIG", "MiB"),
    ("a folder", "FOLDER", "directory"),
    ("a missing file", "MISSING", ""),
]
TABLE_CASES = [
    ("negative length", b"id,length,top_ub\n1,-4100,205\n", "line 2, column length"),
    ("a number beyond a double", b"1,4100,1e400\n", "line 1, column top_ub"),
    ("nan", b"1,4100,nan\n", "line 1, column top_ub"),
    ("semicolons after commas", b"1,4100,205\n2;4100;205\n", "semicolon"),
    ("a point among semicolons", b"1;4100;205.5\n", "a point"),
    ("quote never closed", b'1,4100,"205\n', "quote"),
    ("a megabyte in one field", b"1,4100," + b"7" * (1 << 20) + b"\n", "line 1, column top_ub"),
    ("an id twice", b"1,4100,205\n1,4100,205\n", "line 2, column id"),
    ("profile falling", b'1,4100,205,240,"0:240 3000:215 2000:220"\n', "line 1, column profile"),
    ("binary", bytes(range(1, 256)) * 64, "line"),
    ("header only", b"id,length,top_ub,butt_ub\n", "only a header"),
]


class Sweep:
    def __init__(self, millplan, folder, timeout):
        self.millplan = millplan
        self.folder = folder
        self.timeout = timeout
        self.env = dict(os.environ, MILLPLAN_GUARD_FOLDER=os.path.join(folder, "guard"))
        os.makedirs(self.env["MILLPLAN_GUARD_FOLDER"], mode=0o700)
        self.db = os.path.join(folder, "millstock.db")
        self.out = os.path.join(folder, "out")
        self.call(["init", self.db], check=True)
        self.call(["import", self.db, self.write("task.json", json.dumps(TASK).encode())], check=True)
        self.call(["run", "band", self.db, "1"], check=True)
        self.order = self.write("order.csv", ORDER)
        # The sound file is read: the sweep's refusals are the files' own.
        good = self.write("good.hpr", GOOD)
        self.call(["yard", self.db, "1", good, "--method", "band"], check=True)

    def write(self, name, content):
        path = os.path.join(self.folder, name)
        if content == "FOLDER":
            os.makedirs(path, exist_ok=True)
        elif content == "BIG":
            with open(path, "wb") as f:
                f.write(HEAD)
                one = stem()
                f.write(one * ((100 << 20) // len(one)))
                f.write(TAIL)
        elif content != "MISSING":
            with open(path, "wb") as f:
                f.write(content)
        return path

    def call(self, arguments, check=False):
        return subprocess.run([self.millplan] + arguments, capture_output=True, timeout=self.timeout,
                              env=self.env, check=check)

    def case(self, name, arguments, path, words):
        before = snapshot(self.db)
        try:
            done = self.call(arguments)
        except subprocess.TimeoutExpired:
            return f"{name}: no answer within {self.timeout} s"
        problems = []
        if done.returncode != 2:
            problems.append(f"exit code {done.returncode}, not 2")
        err = done.stderr
        if len(err) > 1000 or not printable(err):
            problems.append(f"error stream of {len(err)} bytes, printable: {printable(err)}")
        message = err.decode("ascii", "replace")
        if os.path.basename(path) not in message or words not in message:
            problems.append(f"message without '{os.path.basename(path)}' and '{words}': {message[:300]!r}")
        if os.path.exists(self.out):
            problems.append("the output folder was written")
        if snapshot(self.db) != before:
            problems.append("the database changed")
        return f"{name}: " + "; ".join(problems) if problems else None


def cases(sweep):
    """(name, arguments, path of the hostile file, words)"""
    for kind, own in (("hpr", XML_CASES), ("csv", TABLE_CASES)):
        for n, (name, content, words) in enumerate(own):
            path = sweep.write(f"{kind}-{n}.{kind}", content)
            yield (f"yard, {kind}: {name}", ["yard", sweep.db, "1", path, "--method", "band", "--out", sweep.out],
                   path, words)
            yield (f"plan --yard, {kind}: {name}",
                   ["plan", sweep.db, "1", "--yard", path, "--method", "band", "--order", sweep.order,
                    "--out", sweep.out], path, words)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("millplan")
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        sweep = Sweep(args.millplan, folder, args.timeout)
        failures, count = run_cases(cases(sweep), sweep.case, args.verbose)
    return summarise(failures, count, "hostile yard files refused cleanly")


if __name__ == "__main__":
    sys.exit(main())
