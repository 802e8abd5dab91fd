#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine: ctest's emulator for the test
# programs of build-windows/, and the runner of scripts/windows/test.sh.
# The Windows libraries are found in the cache's prefix, Qt's plugins there too;
# the windows platform draws on the X display (Wine's offscreen runs never end).
CACHE=${QF_WIN_CACHE:-$HOME/.cache/quillfen-windows}
PREFIX=$CACHE/prefix
HOST=x86_64-w64-mingw32
export WINEPREFIX=${WINEPREFIX:-$CACHE/wine-tests}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEPATH="Z:${PREFIX}/bin;Z:${CACHE}/unix-tools;Z:/usr/lib/gcc/${HOST}/12-posix;Z:/usr/${HOST}/lib"
export QT_PLUGIN_PATH="Z:${PREFIX}/plugins"
export QT_QPA_PLATFORM=windows
# Arguments pass into Windows as UTF-8 (a data tag may be Chinese).
export LANG=C.UTF-8
export DISPLAY=${DISPLAY:-:0}
# The store tests' server: Windows's libpq cannot reach the Linux run's socket
# folder, so test.sh serves a cluster on TCP and names it here.
if [ -n "${QUILLFEN_TEST_PG:-}" ] && [ -n "${QF_WIN_TEST_PG:-}" ]; then
  export QUILLFEN_TEST_PG=$QF_WIN_TEST_PG
fi
# Qt Test on Windows sends its report to the debugger when it writes to
# standard output, so the test programs write it into a file, shown afterwards.
# The test functions wine-skips.txt names for the program are left out.
case "${1##*/}" in
  test_*.exe)
    name=${1##*/}
    name=${name%.exe}
    skips=$(sed -n "s/^$name  *\([^|]*[^ |]\) *|.*/\1/p" "$(dirname "$0")/wine-skips.txt")
    selected=()
    if [ -n "$skips" ] && [ $# -eq 1 ]; then
      # Whole functions where none of their rows is left out, else row by row.
      declare -A partly=()
      while IFS= read -r s; do [[ $s == *:* ]] && partly[${s%%:*}]=1; done <<<"$skips"
      declare -A seen=()
      while IFS= read -r line; do
        rest=${line#* }
        func=${rest%% *}
        sel=$func
        if [ -n "${partly[$func]:-}" ]; then
          [ "$rest" != "$func" ] && sel="$func:${rest#* }"
        elif [ -n "${seen[$func]:-}" ]; then
          continue
        fi
        seen[$func]=1
        grep -qxF -e "$func" -e "$sel" <<<"$skips" || selected+=("$sel")
      done < <(/usr/lib/wine/wine64 "$1" -datatags | tr -d '\r')
    fi
    # The tests' sizes in pixels are those of Qt's own style, which Linux uses;
    # the program itself keeps the Windows style (test.sh runs it so).
    export QT_STYLE_OVERRIDE=${QT_STYLE_OVERRIDE:-fusion}
    report=$(mktemp)
    out=$(mktemp)
    /usr/lib/wine/wine64 "$@" "${selected[@]}" -o "Z:$report,txt" >"$out" 2>&1 </dev/null
    rc=$?
    cat "$out" "$report"
    rm -f "$report" "$out"
    exit $rc
    ;;
esac
# Wine's console host, once started, outlives the program and keeps what it
# inherited open: it gets a file, never the caller's pipe (ctest would wait).
out=$(mktemp)
/usr/lib/wine/wine64 "$@" >"$out" 2>&1
rc=$?
cat "$out"
rm -f "$out"
exit $rc
