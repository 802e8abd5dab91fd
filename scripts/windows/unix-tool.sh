#!/usr/bin/env bash
# The Linux half of unixtool.c: runs /usr/bin/TOOL (this script is linked as
# TOOL-unix.exe) with the Windows paths among its arguments turned into the
# Linux paths Wine maps them to (C: is the prefix's drive_c, Z: the root), its
# output into the file the Windows half names, then writes the exit code into
# the end mark that half waits for.
tool=$(basename "$0" -unix.exe)
unix() {
  local a=$1
  if [[ $a =~ ^([A-Za-z]):[\\/](.*)$ ]]; then
    local rest=${BASH_REMATCH[2]//\\//}
    case ${BASH_REMATCH[1],,} in
      z) a=/$rest ;;
      c) a=$WINEPREFIX/drive_c/$rest ;;
    esac
  fi
  printf '%s' "$a"
}
args=()
for a in "$@"; do args+=("$(unix "$a")"); done
"/usr/bin/$tool" "${args[@]}" >"$(unix "$QF_UNIX_TOOL_OUT")"
rc=$?
done_mark=$(unix "$QF_UNIX_TOOL_DONE")
echo $rc >"$done_mark.part" && mv "$done_mark.part" "$done_mark"
