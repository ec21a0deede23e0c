#!/usr/bin/env bash
# Sets up everything ZORVA needs on Debian 12, builds it, installs the
# supplied data files and starts the program in the data directory ~/TAV/QOR/
# (where the screen-layout file and the stroke fonts are found and where
# reports and plot files are written).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVA_TESTS=OFF >/dev/null
cmake --build build/release --target zorva
scripts/install-data.sh
exe="$(pwd)/build/release/zorva"
cd "${HOME}/TAV/QOR"
exec "$exe"
