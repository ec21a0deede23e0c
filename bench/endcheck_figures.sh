#!/bin/sh
# The figures by which the fit's end check is judged, for the code at REF (a
# commit, or a directory holding a git checkout; default this checkout's
# working tree), each beside its reference build:
#   - bench/fitacc_against.sh: PROBLEMS drawn problems (default 200) of the
#     cases rand, rand@6, rand@15 and rand@40 by every method, against
#     68a58e7 (the code before the end check): the labels' counts and the
#     median time per fit;
#   - bench/earlier_build.sh: the nested fits of models 1 and 4 against
#     21247ed, and the 100-pass Monte Carlo fit against 68a58e7, ROUNDS
#     rounds each (default 3).
#
#   bench/endcheck_figures.sh [REF] [PROBLEMS] [ROUNDS]
#
# CORES (default 5,6,7) are the processors the drawn problems' cases are
# dealt out over; the nested fits run on the first of them.  OUT (default a
# new directory endcheck_figures.XXXXXX in the current directory) keeps every
# run's tables and the figures printed here.  Takes about half an hour on
# three idle processors, most of it the judging's scipy fits.
set -eu
ROOT=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
REF=${1:-$ROOT}
PROBLEMS=${2:-200}
ROUNDS=${3:-3}
CORES=${CORES:-5,6,7}
OUT=${OUT:-$(mktemp -d "$PWD/endcheck_figures.XXXXXX")}
mkdir -p "$OUT"
FIRST_CORE=$(echo "$CORES" | cut -d, -f1)
{
    echo "== drawn problems against 68a58e7"
    "$ROOT/bench/fitacc_against.sh" -n "$REF" -o 68a58e7 -p "$CORES" -d "$OUT/fitacc" "$PROBLEMS"
    echo
    echo "== nested fits against 21247ed"
    THIS=$REF CORE=$FIRST_CORE "$ROOT/bench/earlier_build.sh" "" 21247ed "$ROUNDS"
    echo
    echo "== nested fits and the Monte Carlo fit against 68a58e7"
    THIS=$REF CORE=$FIRST_CORE "$ROOT/bench/earlier_build.sh" "" 68a58e7 "$ROUNDS"
} 2>&1 | tee "$OUT/figures.txt"
