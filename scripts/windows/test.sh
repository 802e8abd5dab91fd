#!/usr/bin/env bash
# make windows-test: the Windows build under Wine 8 on a virtual X display.
#   1. the test programs of build-windows/ through ctest (each under Wine, the
#      windows platform); the tests that cannot run under Wine are named with
#      the reason and not run
#   2. the installer, silently, into a new Wine prefix; its files, start menu
#      entry and uninstaller are checked
#   3. the installed program on an old Jet (.mdb) file: converted at start,
#      its review accepted, the converted rows checked; then on a demo
#      workshop: a screenshot of the staff page, a day saved and the payroll
#      sheet exported to PDF by keyboard and mouse as a person would, the PDF
#      read back with pdftotext
# Writes what it saw into build-windows/wine-test/ (screenshots, PDF, logs).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
HERE=$ROOT/scripts/windows
CACHE=${QF_WIN_CACHE:-$HOME/.cache/quillfen-windows}
BUILD=${QF_WIN_BUILD:-$ROOT/build-windows}
VERSION=$(sed -n 's/^project(Quillfen VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
NAME=Quillfen-$VERSION-win64
OUT=$BUILD/wine-test
JOBS=${QF_WIN_JOBS:-3}
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

bash "$HERE/install-deps.sh"
[ -e "$BUILD/$NAME-setup.exe" ] || bash "$HERE/build.sh"
rm -rf "$OUT"
mkdir -p "$OUT"

# A display of our own, with a window manager as on a desktop.
display=:$((90 + RANDOM % 100))
while [ -e "/tmp/.X${display#:}-lock" ]; do display=:$((90 + RANDOM % 100)); done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$OUT/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
sleep 1
openbox >"$OUT/openbox.log" 2>&1 &
wm_pid=$!
cleanup() {
  for p in ${WINEPREFIXES:-}; do WINEPREFIX=$p $WINESERVER -k 2>/dev/null || true; done
  kill $wm_pid $xvfb_pid 2>/dev/null || true
}
trap cleanup EXIT

failures=()
fail() {
  echo "FAILED: $*" >&2
  failures+=("$*")
}

# ---- 1. the test programs ------------------------------------------------
# The Linux tools the tests read their files back with (pdftotext, pdfinfo,
# unzip), callable from Windows programs: see unixtool.c.
tools=$CACHE/unix-tools
mkdir -p "$tools"
if [ ! -e "$tools/unixtool.exe" ] || [ "$HERE/unixtool.c" -nt "$tools/unixtool.exe" ]; then
  x86_64-w64-mingw32-gcc-posix -O1 -o "$tools/unixtool.exe" "$HERE/unixtool.c"
fi
for t in pdftotext pdfinfo unzip; do
  cp "$tools/unixtool.exe" "$tools/$t.exe"
  ln -sfn "$HERE/unix-tool.sh" "$tools/$t-unix.exe"
done
export WINEPREFIX=$CACHE/wine-tests
WINEPREFIXES=$WINEPREFIX
# A server left running in this prefix (an earlier run, a persistent one) ends first.
$WINESERVER -k 2>/dev/null || true
[ -d "$WINEPREFIX/drive_c" ] || $WINE wineboot -i >/dev/null 2>&1 </dev/null
$WINESERVER -w
# One Wine server for the whole run, its services started here: started by the
# first test instead, they would hold that test's output open and ctest would
# wait for it for ever.
# Wine's own desktop in one window: it activates and focuses the test
# windows itself, as Windows does, whatever the X window manager does.
$WINE reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
$WINE reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f >/dev/null 2>&1
$WINESERVER -w
$WINESERVER -p
$WINE wineboot >/dev/null 2>&1 </dev/null
# The store tests' PostgreSQL runs (_pg) reach a throwaway cluster on TCP
# (the Linux runs use a socket folder, which Windows's libpq cannot).
pgdir=$(mktemp -d /tmp/quillfen-winpg-XXXXXX)
pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
pgport=$((20000 + RANDOM % 20000))
while ss -ltn | grep -q ":$pgport "; do pgport=$((20000 + RANDOM % 20000)); done
chown nobody "$pgdir"
runuser -u nobody -- "$pgbin/initdb" -D "$pgdir/data" -U quillfen --auth=trust -E UTF8 --locale=C.UTF-8 \
  --no-sync >"$OUT/initdb.log" 2>&1
runuser -u nobody -- "$pgbin/pg_ctl" -D "$pgdir/data" -l "$pgdir/server.log" -w -t 60 -o \
  "-c listen_addresses='127.0.0.1' -c unix_socket_directories='$pgdir' -p $pgport -c fsync=off -c synchronous_commit=off -c max_connections=80" \
  start >/dev/null
export QF_WIN_TEST_PG="postgresql://quillfen@127.0.0.1:$pgport/postgres"
stop_pg() { (cd / && runuser -u nobody -- "$pgbin/pg_ctl" -D "$pgdir/data" -m immediate -w stop >/dev/null 2>&1) || true; rm -rf "$pgdir"; }
trap 'stop_pg; cleanup' EXIT

# What cannot run under Wine, and why. Everything else runs.
declare -A CANNOT=(
  [core_has_no_widgets]="a check of the sources, not a Windows program: the Linux suite runs it"
  [code_is_formatted]="a check of the sources, not a Windows program: the Linux suite runs it"
  [test_install_layout]="checks the Linux install layout (cmake --install); the Windows layout is checked below"
)
skip_regex=""
for t in "${!CANNOT[@]}"; do skip_regex+="${skip_regex:+|}^$t\$"; done
# Not even built for Windows.
CANNOT[test_serverfaults]="stops the server's processes with Unix signals (SIGSTOP): not built for Windows"
CANNOT[test_fulldisk]="fills the disk through an LD_PRELOAD library: Linux only, not built for Windows"
# One test at a time: the widget tests of two programs would take the one
# desktop's focus from each other.
echo "== the test programs under Wine (ctest, one at a time)"
set +e
(cd "$BUILD" && ctest --timeout 900 -E "$skip_regex" --output-on-failure) >"$OUT/ctest.log" 2>&1
ctest_rc=$?
set -e
grep -E "tests passed|tests failed|^ *[0-9]+ - |\*\*\*Failed|Timeout|Exception" "$OUT/ctest.log" | tail -40
[ $ctest_rc = 0 ] || fail "test programs under Wine (see $OUT/ctest.log)"
echo "Not run under Wine:"
for t in $(printf '%s\n' "${!CANNOT[@]}" | sort); do echo "  $t: ${CANNOT[$t]}"; done
grep -v '^#' "$HERE/wine-skips.txt" | sed 's/^\([^ ]*\)  *\([^|]*[^ |]\) *| */  \1 \2: /'

# ---- 2. the installer ---------------------------------------------------
echo "== the installer, silently, into a new Wine prefix"
export WINEPREFIX=$OUT/prefix
WINEPREFIXES+=" $WINEPREFIX"
# A Windows without Chinese fonts: Wine is shown none of Linux's, so the
# program must draw with the font it ships.
mkdir -p "$OUT/fontconfig"
printf '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n' \
  "$OUT/fontconfig/cache" >"$OUT/fontconfig/fonts.conf"
export FONTCONFIG_FILE=$OUT/fontconfig/fonts.conf
$WINE wineboot -i >/dev/null 2>&1 </dev/null
$WINESERVER -w
# wine returns when the silent installer has finished.
$WINE "$BUILD/$NAME-setup.exe" /S </dev/null
inst="$WINEPREFIX/drive_c/Program Files/Quillfen"
for f in quillfen.exe uninstall.exe quillfen.installed Qt6Core.dll platforms/qwindows.dll sqldrivers/qsqlite.dll \
  sqldrivers/qsqlpsql.dll translations/qtbase_zh_CN.qm help/index.html fonts/wqy-microhei.ttc; do
  [ -e "$inst/$f" ] || fail "installed: $f missing"
done
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quillfen"
[ -e "$menu/Quillfen.lnk" ] || fail "start menu entry missing"
wuser=$(ls "$WINEPREFIX/drive_c/users" | grep -v -x Public | head -1)
appdata="$WINEPREFIX/drive_c/users/$wuser/AppData/Roaming/Quillfen"
winprog='C:\Program Files\Quillfen'

# ---- 3. the installed program ------------------------------------------
echo "== the installed program on a demo workshop"
# The demo generator writes where the installed program keeps its data.
$WINE "$inst/quillfen-demo.exe" 'C:\users\'"$wuser"'\AppData\Roaming\Quillfen' >"$OUT/demo.log" 2>&1 ||
  fail "demo workshop (see $OUT/demo.log)"
[ -s "$appdata/db.mdb" ] || fail "no demo db.mdb in %APPDATA%\\Quillfen"
# An old Jet (.mdb) wage file, converted at start by the installed program
# (with its own Jet reader: the Windows build has no libmdb), in a data folder of its own.
bash "$HERE/drive-jet.sh" "$winprog" "$ROOT/tests/fixtures/jet/sample.mdb" "$OUT" "$WINEPREFIX/drive_c/users/Public" ||
  fail "the Jet file converted by the program under Wine (see $OUT/drive-jet.log)"
bash "$HERE/drive.sh" "$winprog" "$appdata" "$OUT" || fail "the program driven under Wine (see $OUT/drive.log)"

# The program killed (as a crash or a power cut would end it) leaves its lock
# behind; the next start takes the lock over and opens the window.
$WINESERVER -k || true
sleep 1
$WINE "$inst/quillfen.exe" --screenshot 'C:\users\Public\after-kill.png' >>"$OUT/drive.log" 2>&1 ||
  fail "the program did not start again after it was killed"
pub="$WINEPREFIX/drive_c/users/Public"
if [ -s "$pub/after-kill.png" ]; then
  cp "$pub/after-kill.png" "$OUT/"
  echo "started again after it was killed: $OUT/after-kill.png"
else
  fail "no window after the program was killed and started again"
fi

# The uninstaller removes the program and leaves the data.
# The uninstaller runs from a copy of itself: wait for it to finish.
$WINE "$inst/uninstall.exe" /S </dev/null
for i in $(seq 60); do [ -e "$inst/quillfen.exe" ] || [ -e "$menu/Quillfen.lnk" ] || break; sleep 0.5; done
sleep 1
[ ! -e "$inst/quillfen.exe" ] || fail "uninstall left quillfen.exe"
[ ! -e "$menu/Quillfen.lnk" ] || fail "uninstall left the start menu entry"
[ -s "$appdata/db.mdb" ] || fail "uninstall removed the data"

echo
if [ ${#failures[@]} -gt 0 ]; then
  printf 'windows-test: %d failed:\n' ${#failures[@]}
  printf '  %s\n' "${failures[@]}"
  exit 1
fi
echo "windows-test: all passed (pictures and the PDF in $OUT)"
