#!/usr/bin/env bash
# Configures and builds one of the builds of CMakePresets.json.
#   scripts/build.sh [PRESET] [extra cmake options...]   PRESET: normal (build/, the default),
#                                                        sanitize (build-asan/) or fuzz (build-fuzz/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
preset="${1:-normal}"
shift || true
cd "$root"
cmake --preset "$preset" "$@" >/dev/null
cmake --build --preset "$preset" --parallel "$(nproc)"
