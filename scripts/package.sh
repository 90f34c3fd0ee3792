#!/usr/bin/env bash
# Builds the Debian package: a release build in build-package/ (installing to /usr, without the
# tests and benchmarks), then CPack. Prints the .deb's path as its last line.
#   scripts/package.sh          then: sudo dpkg -i build-package/tessaline_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
cd "$root"
cmake --preset package >/dev/null
cmake --build --preset package --parallel "$(nproc)"
rm -f build-package/tessaline_*.deb
cpack --preset package
deb=(build-package/tessaline_*.deb)
if [ ! -f "${deb[0]}" ]; then
  echo "package.sh: CPack made no build-package/tessaline_*.deb" >&2
  exit 1
fi
echo "$root/${deb[0]}"
