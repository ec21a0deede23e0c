#!/bin/sh
# Builds bench/nested_fits.cpp a second time against the code of an earlier
# commit (default 21247ed, the code before the speed work on the linear
# sub-fit, the progress panel and the spin models), then runs this build's
# bench_nested_fits beside it: both programs in turn, ROUNDS rounds, medians
# side by side with the ratios.
#
#   bench/earlier_build.sh [BUILD_DIR] [COMMIT] [ROUNDS]
#
# BUILD_DIR is this tree's release build (default build/release; the target
# bench_nested_fits is built there first).  The earlier tree is exported with
# git archive into a temporary directory and this tree's benchmark source
# copied in: it builds against either layout of the folders (the shared
# blocks in blocks/ or in the folders of their users, the tests' start-up
# routine or the start-up written out), so both programs run the same fits.
# Only the earlier library and the benchmark are compiled (a few minutes
# without a compiler cache).  The temporary directory is removed at the end.
# A figure that one program cannot measure is printed as "not measured": the
# progress panel's share is measured only by a build that counts its panels
# and drew none with the window hidden (the earlier trees count none; some
# drew the panel whether the window was shown or not).
# CORE=N pins both programs to processor N (taskset), as single-threaded
# figures should be taken on a shared machine.
# THIS=REF measures REF instead of BUILD_DIR's program: a commit, or a
# directory holding a git checkout (its files as they are, uncommitted
# changes included), exported and built beside the earlier tree with this
# checkout's benchmark source; BUILD_DIR is then not used.
set -eu
ROOT=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
BUILD=${1:-$ROOT/build/release}
COMMIT=${2:-21247ed}
ROUNDS=${3:-3}
TMP=$(mktemp -d "${TMPDIR:-/tmp}/zorva_earlier.XXXXXX")
trap 'rm -rf "$TMP"' EXIT INT TERM
LAUNCHER=
command -v ccache >/dev/null 2>&1 && LAUNCHER=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
# build_at REF DIR: REF's tree (a commit or a checkout directory) with this
# checkout's benchmark source, bench_nested_fits built in DIR/build
build_at() {
    mkdir "$2" "$2/src"
    if [ -d "$1" ]; then
        (cd "$1" && git ls-files -co --exclude-standard -z | tar --null -T - -c) | tar -x -C "$2/src"
    else
        git -C "$ROOT" archive "$1" | tar -x -C "$2/src"
    fi
    cp "$ROOT/bench/nested_fits.cpp" "$2/src/bench/"
    cmake -S "$2/src" -B "$2/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVA_TESTS=OFF \
        -DZORVA_WITH_SDL=OFF $LAUNCHER >/dev/null
    cmake --build "$2/build" --target bench_nested_fits -j "${JOBS:-3}" >/dev/null
}
if [ -n "${THIS:-}" ]; then
    build_at "$THIS" "$TMP/this"
    NOW=$TMP/this/build/bench_nested_fits
    if [ -d "$THIS" ]; then
        NAME="$(cd "$THIS" && pwd) at $(git -C "$THIS" rev-parse --short HEAD)$(
            [ -n "$(git -C "$THIS" status --porcelain --untracked-files=no)" ] && echo ' with changes' || true)"
    else
        NAME=$(git -C "$ROOT" rev-parse --short "$THIS")
    fi
else
    cmake --build "$BUILD" --target bench_nested_fits >/dev/null
    NOW=$BUILD/bench_nested_fits
    NAME=$(git -C "$ROOT" rev-parse --short HEAD)
fi
build_at "$COMMIT" "$TMP/earlier"
PIN=
[ -n "${CORE:-}" ] && PIN="taskset -c $CORE"
echo "this build: $NAME; earlier: $COMMIT${CORE:+; processor $CORE}"
$PIN "$NOW" "$TMP/earlier/build/bench_nested_fits" "$ROUNDS"
