#!/usr/bin/env bash
# Builds the libFuzzer programs with clang (ASan + UBSan) in build-fuzz/ and runs one of them.
#   fuzz/run.sh TARGET SECONDS [libFuzzer options...]     TARGET: id3v1, id3v2 or mask
# The run starts from the committed corpus fuzz/corpus/TARGET and grows a working corpus in
# build-fuzz/corpus/TARGET; inputs that break a check land in build-fuzz/artifacts/TARGET/.
# Add the interesting ones to fuzz/corpus/TARGET: the test suite replays that folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -lt 2 ]; then
  echo "usage: fuzz/run.sh id3v1|id3v2|mask SECONDS [libFuzzer options...]" >&2
  exit 2
fi
target="$1"
seconds="$2"
shift 2
case "$target" in
  id3v1 | id3v2 | mask) ;;
  *) echo "unknown target: $target (id3v1, id3v2 or mask)" >&2; exit 2 ;;
esac

build="$root/build-fuzz"
(cd "$root" && cmake --preset fuzz >/dev/null && cmake --build --preset fuzz --target "fuzz_$target")

work="$build/corpus/$target"
artifacts="$build/artifacts/$target"
mkdir -p "$work" "$artifacts"
case "$target" in
  mask) max_len=512 ;;
  *) max_len=4096 ;;
esac

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$build/fuzz/fuzz_$target" "$work" "$root/fuzz/corpus/$target" \
  -max_total_time="$seconds" -max_len="$max_len" -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$@"
