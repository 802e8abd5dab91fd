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
export WINEPATH="Z:${PREFIX}/bin;Z:/usr/lib/gcc/${HOST}/12-posix;Z:/usr/${HOST}/lib"
export QT_PLUGIN_PATH="Z:${PREFIX}/plugins"
export QT_QPA_PLATFORM=windows
export DISPLAY=${DISPLAY:-:0}
exec /usr/lib/wine/wine64 "$@"
