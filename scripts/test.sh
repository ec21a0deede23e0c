#!/usr/bin/env bash
# Sets up everything the tests need on Debian 12, builds ZORVA twice
# (optimised, and with AddressSanitizer + UndefinedBehaviorSanitizer), runs
# every test in both builds, and runs each fuzz target for a short time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)
fuzz_seconds=${ZORVA_FUZZ_SECONDS:-10}

# Tests that open a real window need an X display: start Xvfb when there is none.
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:97
  if ! xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
    Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
    for _ in $(seq 50); do xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 && break; sleep 0.1; done
  fi
fi

status=0
echo "== optimised build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release -j "$jobs" --output-on-failure --timeout 600 || status=1
echo "== sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer, bounds checks)"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVA_SANITIZE=ON >/dev/null
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 600 || status=1

if [ -d tests/fuzz ] && ls tests/fuzz/*.cpp >/dev/null 2>&1; then
  echo "== fuzz targets (${fuzz_seconds}s each)"
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DZORVA_SANITIZE=ON -DZORVA_FUZZ=ON -DZORVA_TESTS=OFF -DZORVA_WITH_SDL=OFF >/dev/null
  cmake --build build/fuzz -j "$jobs"
  for f in build/fuzz/fuzz_*; do
    # Only the targets: their logs lie beside them.
    [[ -x "$f" && "$f" != *.log ]] || continue
    name=$(basename "$f")
    # libFuzzer adds what it finds to its first corpus directory: give it a
    # copy of the seeds, never the tree's own.
    seeds="tests/fuzz/corpus/${name#fuzz_}"
    corpus="build/fuzz/corpus/${name#fuzz_}"
    mkdir -p "$corpus"
    [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
    # Every input has a time limit, so that one that makes a loop run on
    # is reported as a hang at once instead of stalling the run.
    args=("$corpus" -timeout=10)
    # Targets that loop over co-ordinates get a tighter one.
    case "$name" in
      fuzz_graphics_primitives) args+=(-timeout=5) ;;
    esac
    if ASAN_OPTIONS=detect_leaks=0 "$f" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 \
         "${args[@]}" >"build/fuzz/$name.log" 2>&1; then
      echo "$name: clean ($(grep -c '^#' "build/fuzz/$name.log") status lines)"
    else
      echo "$name: FAILED"; tail -40 "build/fuzz/$name.log"; status=1
    fi
  done
fi

exit $status
