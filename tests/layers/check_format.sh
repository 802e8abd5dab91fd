#!/usr/bin/env bash
# Lists every C++ file that clang-format would change, and fails if there is one.
set -euo pipefail
fmt=$1
cd "$2"
mapfile -t files < <(find src tests bench tools \( -name '*.cpp' -o -name '*.h' \) -type f | sort)
[ ${#files[@]} -gt 0 ] || { echo "no sources found"; exit 1; }
# One clang-format for all files: it names each file it would change.
if out=$("$fmt" --dry-run --Werror "${files[@]}" 2>&1); then
  echo "${#files[@]} files formatted"
  exit 0
fi
echo "$out" | grep -o '^[^: ]*\.\(cpp\|h\):' | sort -u | sed 's/:$//; s/^/not formatted: /'
exit 1
