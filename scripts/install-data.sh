#!/usr/bin/env bash
# Copies the supplied data files into the home directory ~/TAV/ (the screen
# library's configuration "zscreen.ini") and the data directory ~/TAV/QOR/
# (everything else), never overwriting a file the user already has there.
set -euo pipefail
cd "$(dirname "$0")/.."
home="${HOME}/TAV"
dest="${home}/QOR"
mkdir -p "$dest"
for f in data/*; do
  [ -f "$f" ] || continue
  to="$dest"
  [ "$(basename "$f")" = zscreen.ini ] && to="$home"
  [ -e "$to/$(basename "$f")" ] || cp "$f" "$to/"
done
