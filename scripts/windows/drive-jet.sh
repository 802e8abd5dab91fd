#!/usr/bin/env bash
# The installed Windows program on an old Jet (.mdb) wage file, as a workshop
# coming from the old program starts it: the file as db.mdb of a data folder
# of its own, the conversion's question answered 是 (y), its review
# 核对转换的数据 accepted (Enter), the notice (titled Quillfen) closed, then the
# staff page.
# The converted db.mdb must hold the file's rows (the staff, the wage rows, a
# day's total) and the original must be kept unchanged as db.mdb.jet.
#   drive-jet.sh 'C:\Program Files\Quillfen' JET_FILE OUT_DIR PUBLIC_DIR_ON_HOST
# JET_FILE is tests/fixtures/jet/sample.mdb: the figures checked are its own.
set -euo pipefail
winprog=$1
jet=$2
out=$3
pub=$4
log=$out/drive-jet.log
WINE=/usr/lib/wine/wine64
exec 3>&2 2>>"$log"
say() { echo "$*" | tee -a "$log" >&3; }
shot() { import -window root "$out/$1.png"; }
window() { # title: waits up to 60 s for a visible window of that title
  local w="" i
  for i in $(seq 120); do
    w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [ -n "$w" ] && break
    sleep 0.5
  done
  [ -n "$w" ] || {
    say "no window '$1'"
    shot "jet-missing-window"
    return 1
  }
  echo "$w"
}
gone() { # window id: waits up to 20 s for it to close
  local i
  for i in $(seq 40); do
    xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
    sleep 0.5
  done
  say "window $1 stayed open"
  return 1
}

data=$pub/jet
rm -rf "$data"
mkdir -p "$data"
cp "$jet" "$data/db.mdb"
$WINE "$winprog\\quillfen.exe" --data-dir 'C:\users\Public\jet' >>"$log" 2>&1 &
program=$!
trap 'kill $program 2>/dev/null || true' EXIT
# 是否把它转换为本程序的数据库？ (the question's title is blank)
ask=$(window " ")
sleep 1
shot jet-question
xdotool key y
gone "$ask"
review=$(window "核对转换的数据")
sleep 2
shot jet-review
xdotool key Return
gone "$review"
notice=$(window "Quillfen")
sleep 1
shot jet-converted
xdotool key Return
gone "$notice"
main=$(window "Quillfen [0-9.]*")
sleep 3
shot jet-staff
say "the Jet file converted under Wine, its staff page: $out/jet-staff.png"
# Closed as a person closes it (the window has the focus): Alt+F4.
xdotool key alt+F4
for i in $(seq 40); do kill -0 $program 2>/dev/null || break; sleep 0.5; done
if kill -0 $program 2>/dev/null; then
  say "the program did not end on Alt+F4"
  exit 1
fi
trap - EXIT

ok=1
check() { # what, got, want
  if [ "$2" = "$3" ]; then
    say "converted db.mdb: $1: $2"
  else
    say "converted db.mdb: $1: '$2', not '$3'"
    ok=0
  fi
}
check "the file" "$(head -c 15 "$data/db.mdb")" "SQLite format 3"
cmp -s "$jet" "$data/db.mdb.jet" || {
  say "the original was not kept unchanged as db.mdb.jet"
  ok=0
}
db=$data/db.mdb
check "the staff" "$(sqlite3 "$db" "select group_concat(name_worker, ',') from (select name_worker from worker order by rowid)")" "张三,李四,Wang Wu,赵六"
check "wage rows and their sum" "$(sqlite3 "$db" "select count(*) || ' ' || sum(salary_day) from salary")" "120 5554.0"
check "2023-01-02's total" "$(sqlite3 "$db" "select sum(salary_day) from salary where day = '2023-01-02'")" "16.5"
check "rewards" "$(sqlite3 "$db" "select group_concat(money, ' ') from (select money from JK order by rowid)")" "500.0 -123.45 0.4"
check "the conversion's change log entry" "$(sqlite3 "$db" "select count(*) from change_log")" "1"
[ $ok = 1 ]
