#!/usr/bin/env python3
"""Writes a generated yard as a harvester's production file (StanForD 2010,
version 3.4): stems of spruce and pine with the taper harvester profiles show,
each cut from the butt into saw logs while their top holds the smallest saw-log
diameter, then pulpwood.

  python3 bench/yard/generate_yard.py OUT.hpr [--stems N] [--seed S]
      [--lengths 6000,6300] [--without-profile SHARE] [--noise MM]

The stems' taper over bark, per stem: spruce a median of 12 mm/m with the
quartiles at 8 and 16, pine a median of 11 mm/m (the same relative spread),
never under 3; over the butt log two to three times that; butt flare over the
first metre (a tenth to a fifth more at the felling cut); the calipers' noise of
1.5 mm (sd, --noise) on every 10 cm reading. Bark, as ub/ob: spruce 0.94, pine 0.88 at
the butt to 0.94 above 6 m. A share of the stems (--without-profile) are
written as a machine that keeps no profile: top and mid diameters only."""
import argparse
import math
import random
import sys


def taper_of(species, rng):
    median = 12.0 if species == "spruce" else 11.0
    # Quartiles at 8 and 16 for a median of 12: a normal spread of 8 / 1.349.
    sd = median * (8.0 / 12.0) / 1.349
    return max(3.0, rng.gauss(median, sd))


def bark_ratio(species, z_cm):
    if species == "spruce":
        return 0.94
    return 0.88 + 0.06 * min(1.0, z_cm / 600.0)


def stem_profile(species, rng, noise):
    """Over-bark diameters every 10 cm from the felling cut, mm."""
    taper = taper_of(species, rng)
    butt_factor = rng.uniform(2.0, 3.0)
    flare = rng.uniform(0.10, 0.20)
    length_cm = rng.randrange(1600, 2600, 10)
    d0 = rng.uniform(220.0, 480.0)  # at 1.3 m, over bark
    profile = []
    for z in range(0, length_cm + 1, 10):
        zm = z / 100.0
        butt_part = min(zm, 5.0)
        above = max(0.0, zm - 5.0)
        d = d0 + (1.3 - 0) * taper * butt_factor - butt_part * taper * butt_factor - above * taper
        d *= 1.0 + flare * math.exp(-zm / 0.35) if zm < 1.0 else 1.0
        d += rng.gauss(0.0, noise)
        if d < 40:
            break
        profile.append((z, round(d)))
    return profile


def diameter_at(profile, z_cm):
    for (z0, d0), (z1, d1) in zip(profile, profile[1:]):
        if z0 <= z_cm <= z1:
            return d0 + (d1 - d0) * (z_cm - z0) / (z1 - z0)
    return None


def buck(profile, species, lengths_cm, rng):
    """(start, length, product) from the butt: saw logs, then pulpwood."""
    logs = []
    start = 0
    top = profile[-1][0]
    while True:
        chosen = None
        for length in sorted(lengths_cm, reverse=True):
            end = start + length
            d = diameter_at(profile, end) if end <= top else None
            if d is not None and d * bark_ratio(species, end) >= 130:
                chosen = length
                break
        if chosen is None:
            break
        logs.append((start, chosen, "1"))
        start += chosen + 10  # the saw's cut and a trim allowance
    while start + 300 <= top and diameter_at(profile, start + 300) * bark_ratio(species, start + 300) >= 70:
        logs.append((start, 300, "2"))
        start += 300
    return logs


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--stems", type=int, default=400)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--lengths", default="6000,6300")
    parser.add_argument("--without-profile", type=float, default=0.1)
    parser.add_argument("--noise", type=float, default=1.5)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    lengths_cm = [int(x) // 10 for x in args.lengths.split(",")]
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<HarvestedProduction xmlns="urn:skogforsk:stanford2010" version="3.4" '
           'diameterUnit="mm" lengthUnit="cm" volumeUnit="m3">', "<Machine>",
           "<SpeciesGroupDefinition><SpeciesGroupKey>1</SpeciesGroupKey>"
           "<SpeciesGroupName>Spruce</SpeciesGroupName></SpeciesGroupDefinition>",
           "<SpeciesGroupDefinition><SpeciesGroupKey>2</SpeciesGroupKey>"
           "<SpeciesGroupName>Pine</SpeciesGroupName></SpeciesGroupDefinition>",
           "<ProductDefinition><ProductKey>1</ProductKey><ClassifiedProductDefinition>"
           "<ProductName>Saw log</ProductName><ProductGroupName>Sawlog</ProductGroupName>"
           "</ClassifiedProductDefinition></ProductDefinition>",
           "<ProductDefinition><ProductKey>2</ProductKey><ClassifiedProductDefinition>"
           "<ProductName>Pulpwood</ProductName><ProductGroupName>Pulpwood</ProductGroupName>"
           "</ClassifiedProductDefinition></ProductDefinition>"]
    for key in range(1, args.stems + 1):
        species = "spruce" if rng.random() < 0.7 else "pine"
        profile = stem_profile(species, rng, args.noise)
        logs = buck(profile, species, lengths_cm, rng)
        with_profile = rng.random() >= args.without_profile
        parts = [f"<Stem><StemKey>{key}</StemKey><SpeciesGroupKey>{1 if species == 'spruce' else 2}"
                 "</SpeciesGroupKey><SingleTreeProcessedStem>"]
        if with_profile:
            parts.append('<StemDiameters diameterCategory="Over bark">' + "".join(
                f'<DiameterValue diameterPosition="{z}">{d}</DiameterValue>' for z, d in profile)
                + "</StemDiameters>")
        for number, (start, length, product) in enumerate(logs, 1):
            top_ob = diameter_at(profile, start + length)
            mid_ob = diameter_at(profile, start + length / 2)
            butt_ob = diameter_at(profile, start)
            measures = [("Top ob", top_ob), ("Top ub", top_ob * bark_ratio(species, start + length)),
                        ("Mid ob", mid_ob), ("Mid ub", mid_ob * bark_ratio(species, start + length / 2))]
            if with_profile:
                measures += [("Butt ob", butt_ob), ("Butt ub", butt_ob * bark_ratio(species, start))]
            else:
                measures = [m for m in measures if m[0].endswith("ub")]
            diameters = "".join(f'<LogDiameter logDiameterCategory="{name}">{round(d)}</LogDiameter>'
                                for name, d in measures)
            parts.append(f"<Log><LogKey>{number}</LogKey><ProductKey>{product}</ProductKey>"
                         f"<LogMeasurement><LogLength>{length}</LogLength>{diameters}</LogMeasurement>"
                         f"<Extension><StartPos>{start}</StartPos></Extension></Log>")
        parts.append("</SingleTreeProcessedStem></Stem>")
        if logs:
            out.append("".join(parts))
    out += ["</Machine>", "</HarvestedProduction>", ""]
    with open(args.out, "w", encoding="utf-8") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    sys.exit(main())
