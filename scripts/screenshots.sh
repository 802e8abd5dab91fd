#!/usr/bin/env bash
# Makes the pictures in docs/ again: a fresh demo workshop, the main window
# driven offscreen through its pages and dialogs, and the first page of both
# reports. Run it from anywhere; pass --strict to fail when a picture could not
# be made, --xvfb to draw under a virtual X server instead of offscreen.
#   scripts/screenshots.sh [--strict] [--xvfb]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
out=${OUT:-$root/docs}
strict=()
xvfb=0
for a in "$@"; do
  case "$a" in
    --strict) strict=(--strict) ;;
    --xvfb) xvfb=1 ;;
    *) echo "usage: $0 [--strict] [--xvfb]" >&2; exit 2 ;;
  esac
done

[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"${JOBS:-2}" --target quillfen-demo quillfen-shots

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/quillfen-demo" "$work/data"
mkdir -p "$out"
if [ "$xvfb" = 1 ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb \
    "$build/quillfen-shots" "$work/data" "$out" "${strict[@]}"
else
  QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='qt.qpa.*=false' \
    "$build/quillfen-shots" "$work/data" "$out" "${strict[@]}"
fi
