#!/usr/bin/env bash
# Copies the supplied data files into the data directory ~/TAV/QOR/, never
# overwriting a file the user already has there.
set -euo pipefail
cd "$(dirname "$0")/.."
dest="${HOME}/TAV/QOR"
mkdir -p "$dest"
for f in data/*; do
  [ -f "$f" ] || continue
  [ -e "$dest/$(basename "$f")" ] || cp "$f" "$dest/"
done
