#!/usr/bin/env bash
# Installs what is missing, builds, and opens the Tessaline window.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"

app="$root/build/app/tessaline"
if [ ! -x "$app" ]; then
  echo "Built the libraries; the window is not part of this build yet. Run scripts/test.sh for the tests."
  exit 0
fi
exec "$app"
