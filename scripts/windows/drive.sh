#!/usr/bin/env bash
# Drives the installed Windows program under Wine as a person would, with the
# mouse and the keyboard (xdotool) on the X display of the caller:
# the staff page of the demo workshop, a day's quantity typed and saved (the
# save's own question answered), the settlement page, the payroll sheet's
# preview and its export to PDF through Windows's file dialog.
#   drive.sh 'C:\Program Files\Quillfen' DATA_DIR_ON_HOST OUT_DIR
# The places clicked are client coordinates of the windows as they are laid
# out under make windows-test (Wine, the shipped font); every step waits for
# the window it needs.
set -euo pipefail
winprog=$1
data=$2
out=$3
log=$out/drive.log
WINE=/usr/lib/wine/wine64
exec 3>&2 2>>"$log"
say() { echo "$*" | tee -a "$log" >&3; }
shot() { import -window root "$out/$1.png"; }

# The client area's place on the screen (xdotool's own adds the frame twice).
origin() {
  local info
  info=$(xwininfo -id "$1")
  ox=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  oy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
}
click() { # window x y
  origin "$1"
  xdotool mousemove $((ox + $2)) $((oy + $3)) click 1
  sleep 1
}
window() { # title: waits up to 60 s for a visible window of that title
  local w="" i
  for i in $(seq 120); do
    w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [ -n "$w" ] && break
    sleep 0.5
  done
  [ -n "$w" ] || {
    say "no window '$1'"
    shot "missing-window"
    return 1
  }
  echo "$w"
}

# The program's own picture of its first window.
$WINE "$winprog\\quillfen.exe" --screenshot 'C:\users\Public\staff.png' >>"$log" 2>&1
pub=$(cd "$data/../../../.." && pwd)/Public # C:\users\Public
cp "$pub/staff.png" "$out/staff-by-program.png"
say "staff page pictured by the program: $out/staff-by-program.png"

$WINE "$winprog\\quillfen.exe" >>"$log" 2>&1 &
main=$(window "Quillfen [0-9.]*")
sleep 3
shot staff
say "staff page: $out/staff.png"

# A second program on the same data folder is refused; 是 brings the first forward.
$WINE "$winprog\\quillfen.exe" >>"$log" 2>&1 &
second=$!
box=$(window " ") # the question has a blank title
sleep 1
shot second-program
xdotool key y
for i in $(seq 40); do kill -0 $second 2>/dev/null || break; sleep 0.5; done
if kill -0 $second 2>/dev/null; then
  say "the second program did not end after its question"
  exit 1
fi
wait $second && {
  say "the second program was not refused"
  exit 1
}
sleep 1
[ -z "$(xdotool search --onlyvisible --name '^ $' 2>/dev/null)" ] || {
  say "the second program's question stayed open"
  exit 1
}
say "a second program on the same folder asked, was answered 是 and ended: $out/second-program.png"

# 帮助: the manual beside the program, in its own window; Alt+F4 closes it.
click "$main" 37 26
help=$(window "Quillfen帮助及视频")
sleep 2
shot help
xdotool key alt+F4
sleep 1
[ -z "$(xdotool search --onlyvisible --name '^Quillfen帮助及视频$' 2>/dev/null)" ] || {
  say "the help window did not close"
  exit 1
}
say "the manual in its window: $out/help.png"

# The day page: the first row's quantity typed, Enter, then 保存. Where a
# piece-rate wage differs from price × quantity the program asks whether to
# compute it (是, y); then it says 保存完成 (Enter).
click "$main" 70 177
sleep 2
click "$main" 600 128
xdotool type --delay 80 "10"
xdotool key Return
sleep 0.5
shot day-typed
click "$main" 405 75
sleep 2
shot day-question
xdotool key y
sleep 2
shot day-saved
xdotool key Return
sleep 1
today=$(date +%F)
saved=$(sqlite3 "$data/db.mdb" "select ifnull(unt, '') || ' ' || ifnull(salary_unt, '') || ' x ' || ifnull(worknum, '') || ' = ' || ifnull(salary_day, '')
                                from salary where id = 1 and day = '$today'")
say "day saved in db.mdb: employee 1 on $today: '$saved'"
case "$saved" in
  *" x 10.0 = "*) ;;
  *)
    say "the day was not saved as typed"
    exit 1
    ;;
esac

# The settlement page and the payroll sheet's preview.
click "$main" 70 251
sleep 3
shot settlement
click "$main" 410 115
preview=$(window "工资发放表")
sleep 3
shot preview
# 导出 ▸ PDF 文件…, the last entry of its menu. The tool bar's places depend on
# the font (here the shipped one alone): a changed tool bar needs them measured
# again on the pictures this script leaves.
click "$preview" 173 11
xdotool key Up Return
dialog=$(window "导出为 PDF")
sleep 1
shot file-dialog
xdotool key End shift+Home
xdotool type --delay 40 'C:\users\Public\payroll.pdf'
xdotool key Return
sleep 5
shot exported
[ -s "$pub/payroll.pdf" ] || {
  say "no PDF written"
  exit 1
}
cp "$pub/payroll.pdf" "$out/payroll.pdf"
pdftotext -layout "$out/payroll.pdf" "$out/payroll.txt"
pdffonts "$out/payroll.pdf" >"$out/payroll-fonts.txt"
say "payroll sheet exported: $out/payroll.pdf ($(wc -c <"$out/payroll.pdf") bytes), fonts: $(sed -n '3,$p' "$out/payroll-fonts.txt" | awk '{print $1}' | tr '\n' ' ')"

# The PDF's text: the title, the totals, and employee 1's wage with the day
# just saved, in cents as the program rounds it.
name=$(sqlite3 "$data/db.mdb" "select name_worker from worker where id = 1")
first=$(date +%Y-%m-01)
wage=$(sqlite3 "$data/db.mdb" "select sum(salary_day) from salary where id = 1 and day between '$first' and '$today'")
cents=$(python3 -c "from decimal import Decimal, ROUND_HALF_UP as U; print(Decimal('$wage').quantize(Decimal('0.01'), U))")
ok=1
for want in "工资发放表" "实发合计" "序号" "$name"; do
  grep -qF "$want" "$out/payroll.txt" || {
    say "the PDF lacks '$want'"
    ok=0
  }
done
grep -E " $name " "$out/payroll.txt" | grep -qF "$cents" || {
  say "the PDF's row of $name lacks the wage $cents"
  ok=0
}
[ $ok = 1 ] && say "the PDF holds the title, the totals and $name's wage $cents"
click "$preview" 930 11 || true
[ $ok = 1 ]
