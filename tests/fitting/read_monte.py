"""Reads a Monte Carlo result file the way the Monte Carlo plot does, by
fixed columns: record 1 two integers (free format), record 2 skipped, the
names in fields of 10 behind 2 blanks (21 a record, continuation records
without the indent), the samples in fields of 12 behind 1 blank (20 a
record, continuation records without it).  Prints NS NP, the names joined
by '|', then one line per sample."""
import sys


def fields(lines, first_skip, width, gap, per_rec, count):
    out, li, k = [], 0, 0
    while len(out) < count:
        rec = lines[li]
        pos = first_skip if li == 0 else 0
        for _ in range(per_rec):
            if len(out) == count:
                break
            out.append(rec[pos:pos + width])
            pos += width + gap
        li += 1
    return out, li


def main():
    lines = open(sys.argv[1]).read().split("\n")
    ns, np_ = [int(t) for t in lines[0].replace(",", " ").split()[:2]]
    rest = lines[2:]
    names, used = fields(rest, 2, 10, 3, 21, np_ + 1)
    print(ns, np_)
    print("|".join(n.strip() for n in names[1:]))
    rest = rest[used:]
    for _ in range(ns):
        vals, used = fields(rest, 1, 12, 1, 20, np_ + 1)
        print(" ".join(str(float(v)) for v in vals))
        rest = rest[used:]


main()
