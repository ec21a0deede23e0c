#!/bin/sh
# The fit-accuracy benchmark (bench/fitacc.cpp) on two builds of the fit
# engine, on the same drawn problems: NEW (default this checkout's working
# tree) against OLD (default 68a58e7, the code before the end check).  Both
# trees are exported into a temporary directory, this checkout's benchmark
# sources (bench/fitacc.cpp, bench/cpuclock.h, tests/fitting/fitacc.h,
# tests/fitting/fitacc.py, tests/shellquote.h) are copied into both, and
# bench_fitacc is built in each with the same options: the drawing and the
# judging are this checkout's, only the library differs.  (68a58e7 needs no
# other glue.)  The seeds of each case go in chunks; each chunk runs in both
# programs in turn, the order swapped every chunk (new old old new ...), so
# that the machine's load falls on both alike.
#
#   bench/fitacc_against.sh [-n NEW] [-o OLD] [-k CHUNK] [-p CORES] [-m METHODS]
#                           [-s FIRST] [-d OUTDIR] [-w WORKDIR] PROBLEMS [CASES...]
#
# NEW, OLD  a commit, or a directory holding a git checkout (its tracked and
#           untracked files as they are, uncommitted changes included)
# PROBLEMS  seeds per case (default 200), from FIRST (default 1)
# CASES     default: rand rand@6 rand@15 rand@40
# CHUNK     seeds per run (default 20)
# CORES     comma-separated processors (taskset); the cases are dealt out
#           over them and run side by side, each case's runs on one
#           processor (default: no pinning, one case at a time)
# METHODS   default 1,2,-2,3,5
# OUTDIR    keeps every run's printed tables and the per-fit lines (default
#           a new directory fitacc_against.XXXXXX in the current directory)
# WORKDIR   where the trees are exported and built; kept, so that a second
#           run with the same WORKDIR rebuilds only what changed (default a
#           temporary directory, removed at the end)
# JOBS=N    parallel compile jobs (default 3)
#
# Prints per build and case, then over all cases: the fits, how many ended
# more than 1 above what a descent from their end reaches without a label
# (>1 unsaid), how many labelled fits lie within 0.05 of the minimum their
# descent reaches (<0.05 said), NOT CONVERGED, LIMIT REACHED, the fits whose
# status is above 1 (failed), the median, quartiles and 90th percentile of the
# processor time of DOFIT alone per fit; then the ratio of the medians, the
# median of the per-fit ratios new/old (same problem, same method) and the
# spread of the chunks' median ratios.  Needs /usr/bin/python3 with numpy
# and scipy (the judging) as bench_fitacc does.
set -eu
ROOT=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
NEW=$ROOT
OLD=68a58e7
CHUNK=20
CORES=
METHODS=1,2,-2,3,5
FIRST=1
OUT=
WORK=
while getopts n:o:k:p:m:s:d:w: opt; do
    case $opt in
    n) NEW=$OPTARG ;;
    o) OLD=$OPTARG ;;
    k) CHUNK=$OPTARG ;;
    p) CORES=$OPTARG ;;
    m) METHODS=$OPTARG ;;
    s) FIRST=$OPTARG ;;
    d) OUT=$OPTARG ;;
    w) WORK=$OPTARG ;;
    *) sed -n '2,/^set -eu/p' "$0" | sed '$d'; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
PROBLEMS=${1:-200}
[ $# -gt 0 ] && shift
CASES=${*:-rand rand@6 rand@15 rand@40}
[ -n "$OUT" ] || OUT=$(mktemp -d "$PWD/fitacc_against.XXXXXX")
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
if [ -n "$WORK" ]; then
    mkdir -p "$WORK"
    TMP=$(cd "$WORK" && pwd)
else
    TMP=$(mktemp -d "${TMPDIR:-/tmp}/zorva_fitacc_against.XXXXXX")
    trap 'rm -rf "$TMP"' EXIT INT TERM
fi
LAUNCHER=
command -v ccache >/dev/null 2>&1 && LAUNCHER=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache

# export_tree REF DEST: a commit of this repository or a checkout directory
export_tree() {
    rm -rf "$2"
    mkdir -p "$2"
    if [ -d "$1" ]; then
        (cd "$1" && git ls-files -co --exclude-standard -z | tar --null -T - -c) | tar -x -C "$2"
        echo "$(cd "$1" && pwd) at $(git -C "$1" rev-parse --short HEAD)$(
            [ -n "$(git -C "$1" status --porcelain --untracked-files=no)" ] && echo ' with changes' || true)"
    else
        git -C "$ROOT" archive "$1" | tar -x -C "$2"
        echo "commit $(git -C "$ROOT" rev-parse --short "$1")"
    fi
    for f in bench/fitacc.cpp bench/cpuclock.h tests/fitting/fitacc.h tests/fitting/fitacc.py \
        tests/shellquote.h; do
        cp "$ROOT/$f" "$2/$f"
    done
}
build() {
    cmake -S "$1" -B "$1.build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVA_TESTS=OFF \
        -DZORVA_WITH_SDL=OFF $LAUNCHER >/dev/null
    cmake --build "$1.build" --target bench_fitacc -j "${JOBS:-3}" >/dev/null
}
NEWNAME=$(export_tree "$NEW" "$TMP/new")
OLDNAME=$(export_tree "$OLD" "$TMP/old")
build "$TMP/new"
build "$TMP/old"
{
    echo "new: $NEWNAME"
    echo "old: $OLDNAME"
    echo "benchmark sources: $ROOT at $(git -C "$ROOT" rev-parse --short HEAD)"
    echo "$PROBLEMS problems per case from seed $FIRST, methods $METHODS, chunks of $CHUNK; cases $CASES"
} | tee "$OUT/builds.txt"

# run_case CASE CORE: the case's chunks, both programs in turn
run_case() {
    pin=
    [ -n "$2" ] && pin="taskset -c $2"
    s=$FIRST
    n=0
    last=$((FIRST + PROBLEMS))
    tag=$(echo "$1" | tr '@' '_')
    while [ "$s" -lt "$last" ]; do
        k=$CHUNK
        [ $((s + k)) -gt "$last" ] && k=$((last - s))
        if [ $((n % 2)) -eq 0 ]; then order="new old"; else order="old new"; fi
        for b in $order; do
            $pin "$TMP/$b.build/bench_fitacc" "$k" -m "$METHODS" -s "$s" -t "$OUT/$b.$tag.fits" "$1" \
                >>"$OUT/$b.$tag.txt" 2>&1 || echo "$b $1 seeds $s..: the run failed" >&2
        done
        s=$((s + k))
        n=$((n + 1))
    done
}
if [ -n "$CORES" ]; then
    i=0
    ncores=$(echo "$CORES" | tr ',' '\n' | wc -l)
    for c in $CASES; do
        core=$(echo "$CORES" | tr ',' '\n' | sed -n "$((i % ncores + 1))p")
        run_case "$c" "$core" &
        i=$((i + 1))
    done
    wait
else
    for c in $CASES; do run_case "$c" ""; done
fi

/usr/bin/python3 - "$OUT" "$CHUNK" "$FIRST" <<'EOF'
import glob
import sys
import numpy as np
out, chunk, first = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
fits = {}
for b in ("new", "old"):
    fits[b] = {}
    for name in glob.glob(f"{out}/{b}.*.fits"):
        for l in open(name):
            w = l.split()
            if len(w) != 9:
                continue
            # case seed method -> ms status label dchi2 gain verdict
            fits[b][(w[0], int(w[1]), int(w[2]))] = (float(w[3]), int(w[4]), int(w[5]), w[8],
                                                     w[6], w[7])
cases = sorted({k[0] for b in fits for k in fits[b]})

FMT = "  %-5s  %-8s %6s %10s %11s %14s %14s %7s %9s %13s %8s"


def row(name, case, rows):
    ms = np.array([r[0] for r in rows])
    q = np.percentile(ms, [25, 50, 75, 90]) if len(ms) else [np.nan] * 4
    return FMT % (name, case, len(rows), sum(r[3] == "unsaid" for r in rows),
                  sum(r[3] == "said005" for r in rows), sum(r[2] == 1 for r in rows),
                  sum(r[2] == 2 for r in rows), sum(r[1] > 1 for r in rows), "%.2f" % q[1],
                  "%.2f-%.2f" % (q[0], q[2]), "%.2f" % q[3])


head = (FMT % ("build", "case", "fits", ">1 unsaid", "<0.05 said", "NOT CONVERGED", "LIMIT REACHED",
               "failed", "median", "quartiles", "90%") + "   (ms per fit, DOFIT alone)")
print(head)
for c in cases + ["all"]:
    for b in ("new", "old"):
        rows = [v for k, v in fits[b].items() if c == "all" or k[0] == c]
        print(row(b, c, rows))
print()
print("  over all cases, by method")
print(head.replace("case  ", "method", 1))
for m in sorted({k[2] for b in fits for k in fits[b]}):
    for b in ("new", "old"):
        print(row(b, str(m), [v for k, v in fits[b].items() if k[2] == m]))
for b in ("new", "old"):
    bad = sorted((k, v) for k, v in fits[b].items() if v[3] in ("unsaid", "said005"))
    lines = ["%s %d %d: %s %s, label %d" % (k + (v[4], v[5], v[2])) for k, v in bad]
    with open(f"{out}/{b}.counted.txt", "w") as f:
        f.write("".join(l + "\n" for l in lines))
    print("\n  %s: the fits counted in >1 unsaid or <0.05 said (case seed method: dchi2, "
          "the descent's gain, label)%s" % (b, ", the first 40" if len(lines) > 40 else ""))
    for l in lines[:40]:
        print("    " + l)
    if len(lines) > 40:
        print("    ... all %d in %s/%s.counted.txt" % (len(lines), out, b))
print()
print("  case      paired fits  median new  median old  new/old (medians)  per-fit new/old: "
      "median  quartiles        chunks' median new/old: min-max")
for c in cases + ["all"]:
    keys = sorted(k for k in fits["new"] if k in fits["old"] and (c == "all" or k[0] == c))
    if not keys:
        continue
    a = np.array([fits["new"][k][0] for k in keys])
    o = np.array([fits["old"][k][0] for k in keys])
    ok = (a > 0) & (o > 0)
    r = a[ok] / o[ok]
    chunks = {}
    for k in keys:
        chunks.setdefault((k[0], (k[1] - first) // chunk), []).append(k)
    cm = [np.median([fits["new"][k][0] for k in v]) / np.median([fits["old"][k][0] for k in v])
          for v in chunks.values()]
    print("  %-9s %11d  %10.2f  %10.2f  %17.2f  %23.2f  %5.2f-%-5.2f  %30.2f-%.2f" %
          (c, len(keys), np.median(a), np.median(o), np.median(a) / np.median(o), np.median(r),
           np.percentile(r, 25), np.percentile(r, 75), min(cm), max(cm)))
EOF
echo "tables of every run and the per-fit lines: $OUT"
