#!/usr/bin/env bash
# Installs what is missing, builds, makes the demo collection and opens the Tessaline window.
# Without a display it shows the window on a virtual one and saves a screenshot instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" normal

# A fresh demo collection on every run: a few dozen tagged MP3s in artist/album folders.
demo="$root/build/demo"
/usr/bin/python3 "$root/scripts/demo_collection.py" "$demo"
echo "Demo collection: $demo (put it into the path field and press Search)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here, so the window cannot open. scripts/test.sh runs every test without one."
  shot="$root/build/shot.png"
  # A window manager on the virtual display frames and places the window as a desktop would.
  # Row 39 brings the rows in Greek, Cyrillic, Arabic and Japanese into view.
  xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    openbox >/dev/null 2>&1 & wm=$!
    sleep 1
    "$@"; status=$?
    kill "$wm"
    exit "$status"' window-shot "$root/build/tests/app/window_shot" "$demo" "$shot" 39
  echo "Screenshot of the window on a virtual display, after a Search of the demo: $shot"
  exit 0
fi
exec "$root/build/app/tessaline"
