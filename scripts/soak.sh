#!/usr/bin/env bash
# Soak run (not a CI test): Update with both tags and Remove, in turn, ROUNDS times over FILES
# copies of the tone, through the core. Prints the open descriptors and memory of the process
# after the first scan and after every command, and checks that every file is the bare tone
# again at the end.
#   scripts/soak.sh [FILES] [ROUNDS] [FOLDER]      defaults: 2000 20, a fresh folder under /tmp
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
files="${1:-2000}"
rounds="${2:-20}"
(cd "$root" && cmake --preset normal >/dev/null)
cmake --build "$root/build" --target soak_run
if [ -n "${3:-}" ]; then
  folder="$3"
else
  folder="$(mktemp -d "${TMPDIR:-/tmp}/tessaline-soak-XXXXXX")"
  trap 'rm -rf "$folder"' EXIT
fi
"$root/build/bench/soak/soak_run" "$folder" "$files" "$rounds"
