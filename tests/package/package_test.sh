#!/usr/bin/env bash
# Builds the Debian package with scripts/package.sh, installs it with dpkg, checks what a desktop
# and a terminal find (menu entry, icons, man pages, both programs, the help page the installed
# window opens), removes it and checks that none of its files remain. Needs root, as dpkg does;
# skips otherwise. Refuses to run over a tessaline package installed before it.
#   tests/package/package_test.sh
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"

if [ "$(id -u)" -ne 0 ]; then
  echo "package test: skipped (dpkg -i needs root; run it as root or with sudo)"
  exit 0
fi
status() { dpkg-query -W -f='${db:Status-Status}' tessaline 2>/dev/null; }
if [ -n "$(status)" ] && [ "$(status)" != not-installed ]; then
  echo "package test: FAILED: a tessaline package is already installed; remove it first" >&2
  exit 1
fi

failures=0
fail() {
  echo "package test: FAILED: $*" >&2
  failures=$((failures + 1))
}
scratch="$(mktemp -d "${TMPDIR:-/tmp}/tessaline-package-XXXXXX")"
installed=0
cleanup() {
  if ((installed)); then dpkg -r tessaline >/dev/null 2>&1; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

start=$SECONDS
deb="$("$root/scripts/package.sh" | tail -n 1)"
if [ ! -f "$deb" ]; then
  echo "package test: FAILED: scripts/package.sh printed no .deb path as its last line" >&2
  exit 1
fi
echo "package test: built $deb in $((SECONDS - start)) s"

# The control fields: the dependencies come from the linked libraries (dpkg-shlibdeps).
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libc6 libstdc++6 libqt6widgets6 libqt6core6; do
  [[ "$depends" == *"$library "* ]] || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = sound ] || fail "Section is not sound"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no Maintainer"

if ! dpkg -i "$deb" >"$scratch/dpkg.log" 2>&1; then
  cat "$scratch/dpkg.log" >&2
  installed=1
  echo "package test: FAILED: dpkg -i $deb" >&2
  exit 1
fi
installed=1
dpkg -L tessaline | sort >"$scratch/files"

share=/usr/share
expected=(
  /usr/bin/tessaline /usr/bin/tessaline-cli
  "$share/applications/tessaline.desktop"
  "$share/icons/hicolor/scalable/apps/tessaline.svg"
  "$share/man/man1/tessaline.1.gz" "$share/man/man1/tessaline-cli.1.gz"
  "$share/tessaline/help/index.html"
)
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
  expected+=("$share/icons/hicolor/${size}x${size}/apps/tessaline.png")
done
for file in "${expected[@]}"; do
  grep -qxF "$file" "$scratch/files" || fail "the package does not list $file"
  [ -f "$file" ] || fail "$file is not installed"
done
for program in /usr/bin/tessaline /usr/bin/tessaline-cli; do
  [ -x "$program" ] || fail "$program is not executable"
  if ldd "$program" | grep -q 'not found'; then
    fail "$program misses a library: $(ldd "$program" | grep 'not found')"
  fi
done

# The menu entry: valid, and it opens a folder with the window.
desktop="$share/applications/tessaline.desktop"
validation="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate failed"
[ -z "$validation" ] || fail "desktop-file-validate reports: $validation"
for line in 'Exec=tessaline %f' 'Icon=tessaline' 'Categories=AudioVideo;Audio;' \
  'MimeType=inode/directory;'; do
  grep -qxF "$line" "$desktop" || fail "the menu entry lacks the line $line"
done

# Each PNG icon has the size its folder names (the width and height of the IHDR chunk).
for size in "${sizes[@]}"; do
  png="$share/icons/hicolor/${size}x${size}/apps/tessaline.png"
  [ -f "$png" ] || continue
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8}')
  [ "$width x $height" = "$size x $size" ] || fail "$png is ${width}x${height}, not ${size}x${size}"
done

# The command line from /usr/bin (with a state folder of its own: it takes back cut-short batches
# whenever it starts), and its man page listing every command.
mkdir -p "$scratch/state"
version="$(XDG_STATE_HOME="$scratch/state" /usr/bin/tessaline-cli --version 2>&1)" ||
  fail "/usr/bin/tessaline-cli --version failed: $version"
[ -n "$version" ] || fail "/usr/bin/tessaline-cli --version printed nothing"
echo "package test: /usr/bin/tessaline-cli --version: $version"
page="$(MANWIDTH=120 man -l "$share/man/man1/tessaline-cli.1.gz" 2>&1)" ||
  fail "man -l tessaline-cli.1.gz failed: $page"
for command in "scan DIR" "write ROWS.tsv" "strip DIR" "copy DIR METHOD" "rename DIR METHOD" \
  undo history --dry-run "EXIT STATUS"; do
  grep -qF -- "$command" <<<"$page" || fail "the tessaline-cli man page does not show $command"
done
page="$(MANWIDTH=120 man -l "$share/man/man1/tessaline.1.gz" 2>&1)" ||
  fail "man -l tessaline.1.gz failed: $page"
grep -qF "tessaline [DIR]" <<<"$page" || fail "the tessaline man page shows no synopsis"

# Help > Online Help of the installed window opens the installed page: on a virtual display, a
# stand-in xdg-open on the PATH records the address the window hands to it.
mkdir -p "$scratch/bin" "$scratch/config" "$scratch/runtime"
chmod 700 "$scratch/runtime"
cat >"$scratch/bin/xdg-open" <<STANDIN
#!/bin/sh
echo "\$1" >>"$scratch/opened"
STANDIN
chmod +x "$scratch/bin/xdg-open"
PATH="$scratch/bin:$PATH" XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state" \
  XDG_RUNTIME_DIR="$scratch/runtime" timeout 60 xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    /usr/bin/tessaline >/dev/null 2>&1 & app=$!
    window=$(xdotool search --sync --onlyvisible --name Tessaline | head -n 1)
    xdotool windowfocus --sync "$window"
    for attempt in 1 2 3; do
      sleep 1
      xdotool key alt+h
      sleep 1
      xdotool key Return
      for wait in 1 2 3 4 5; do
        [ -s "$0" ] && break 2
        sleep 1
      done
    done
    kill "$app"
    wait "$app" 2>/dev/null
    true' "$scratch/opened"
opened="$(head -n 1 "$scratch/opened" 2>/dev/null)"
# The window hands xdg-open a local file by its path.
[ "$opened" = "$share/tessaline/help/index.html" ] ||
  fail "Help > Online Help of /usr/bin/tessaline opened \"$opened\"," \
    "not $share/tessaline/help/index.html"

# Removed: no file of the package remains, nor a folder only it had.
if ! dpkg -r tessaline >"$scratch/dpkg.log" 2>&1; then
  cat "$scratch/dpkg.log" >&2
  fail "dpkg -r tessaline"
fi
installed=0
while read -r path; do
  if [ -e "$path" ] && [ ! -d "$path" ]; then fail "$path remains after dpkg -r"; fi
done <"$scratch/files"
[ ! -e "$share/tessaline" ] || fail "$share/tessaline remains after dpkg -r"
if [ -n "$(status)" ] && [ "$(status)" != not-installed ]; then
  fail "dpkg still lists tessaline after dpkg -r, as $(status)"
fi

if ((failures)); then
  echo "package test: $failures check(s) failed" >&2
  exit 1
fi
echo "package test: passed in $((SECONDS - start)) s (installed, checked and removed $deb)"
