#!/usr/bin/env bash
# The long version of the killed-step and damaged-file tests: runs them for
# MINUTES minutes each (default 10) against a build directory, then (as root)
# backup, compaction and restore on a small tmpfs that fills up part way.
#   tools/attack-maintenance.sh [BUILD_DIR] [MINUTES]
# Every kill must leave a whole db.mdb with every reported commit, every
# damaged Jet file must be refused with a message or converted and checked,
# and every step on a full disk must say "磁盘空间不足", leave db.mdb as it
# was and leave no partial file.
set -euo pipefail
build=${1:-build}
minutes=${2:-10}
export QT_QPA_PLATFORM=offscreen
export QUILLFEN_CONVERTER="$build/quillfen"
export QUILLFEN_ATTACK_MS=$((minutes * 60 * 1000))
"$build/tests/maint/test_killedsteps"
"$build/tests/maint/test_jetimport" damagedFilesAreRefusedOrConvertedWhole

# --- A real full disk -------------------------------------------------------
worker="$build/tests/maint/maint_worker"
jet="$(dirname "$0")/../tests/fixtures/jet/sample.mdb"
if [[ $(id -u) != 0 ]] || ! command -v sqlite3 >/dev/null; then
    echo "full-disk run skipped (needs root to mount a tmpfs, and sqlite3)"
    exit 0
fi
work=$(mktemp -d)
mnt="$work/disk"
mkdir -p "$mnt"
trap 'umount "$mnt" 2>/dev/null || true; rm -rf "$work"' EXIT

# A workshop of about 4 MB: 200 employees, 80,000 days.
sqlite3 "$work/big.mdb" <<'SQL'
CREATE TABLE worker_class (class_id INTEGER, class_name TEXT);
CREATE TABLE worker (id INTEGER, name_worker TEXT, class_worker INTEGER);
CREATE TABLE salary (ord INTEGER, id INTEGER, unt TEXT, salary_unt REAL, worknum REAL, salary_day REAL, day TEXT);
CREATE TABLE JK (jkid INTEGER, id INTEGER, money REAL, jkdate TEXT, expn TEXT);
CREATE TABLE temp_ffb (xu INTEGER, workername TEXT, classname TEXT, worknum SINGLE, bsc REAL, jl REAL, kf REAL,
                       "real" REAL);
INSERT INTO worker_class VALUES (1, '木工');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
  INSERT INTO worker SELECT i, '员工' || i, 1 FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 79999)
  INSERT INTO salary SELECT CAST(strftime('%Y%m%d', date('2012-01-01', '+' || (i / 200) || ' days')) AS INTEGER),
         i % 200 + 1, '计件工资', 1.5, i % 13, 1.5 * (i % 13), date('2012-01-01', '+' || (i / 200) || ' days') FROM n;
SQL

failures=0
# fresh SIZE: a new tmpfs of SIZE with an empty data folder on it.
fresh() {
    umount "$mnt" 2>/dev/null || true
    mount -t tmpfs -o "size=$1" tmpfs "$mnt"
    mkdir -p "$mnt/data"
}
# fill KB: leaves KB kilobytes free on the tmpfs.
fill() {
    local avail
    avail=$(df -k --output=avail "$mnt" | tail -1)
    dd if=/dev/zero of="$mnt/filler" bs=1k count=$((avail - $1)) status=none 2>/dev/null || true
}
# expect NAME WANTED DB ORIGINAL FOLDER... : the step printed WANTED, DB is
# byte for byte ORIGINAL and passes integrity_check, and each FOLDER holds
# what it held before (listed in $before).
expect() {
    local name=$1 wanted=$2 db=$3 original=$4
    shift 4
    local verdict=ok
    grep -q "$wanted" <<<"$said" || verdict="said: $said"
    cmp -s "$db" "$original" || verdict="db.mdb changed"
    [[ $(sqlite3 "$db" 'PRAGMA integrity_check') == ok ]] || verdict="db.mdb damaged"
    [[ $(ls -A "$@" | sort) == "$before" ]] || verdict="left: $(ls -A "$@" | tr '\n' ' ')"
    if [[ $verdict == ok ]]; then
        echo "full disk, $name: ok ($(head -c 200 <<<"$said" | tr '\n' ' '))"
    else
        echo "full disk, $name: FAILED: $verdict"
        failures=$((failures + 1))
    fi
}
run() { said=$("$worker" "$@" --once 2>&1) || true; }

fresh 2m # backup: the target's disk fills part way
cp "$work/big.mdb" "$work/db.mdb"
before=$(ls -A "$mnt" | sort)
run backup "$work/db.mdb" "$mnt/b.gzbk"
expect "backup" "磁盘空间不足" "$work/db.mdb" "$work/big.mdb" "$mnt"

fresh 6m # backup over an older backup, no room for a second copy
cp "$work/big.mdb" "$mnt/b.gzbk"
before=$(ls -A "$mnt" | sort)
run backup "$work/db.mdb" "$mnt/b.gzbk"
expect "backup over an older one" "磁盘空间不足" "$work/db.mdb" "$work/big.mdb" "$mnt"
cmp -s "$mnt/b.gzbk" "$work/big.mdb" || { echo "full disk: the older backup changed"; failures=$((failures + 1)); }

fresh 6m # compaction: the data folder's disk fills part way
cp "$work/big.mdb" "$mnt/data/db.mdb"
before=$(ls -A "$mnt/data" | sort)
run compact "$mnt/data/db.mdb" -
expect "compaction" "磁盘空间不足" "$mnt/data/db.mdb" "$work/big.mdb" "$mnt/data"

fresh 6m # restore: room for less than the backup
cp "$work/big.mdb" "$mnt/data/db.mdb"
fill 400
before=$(ls -A "$mnt/data" | sort)
run restore "$mnt/data/db.mdb" "$work/big.mdb"
expect "restore" "磁盘空间不足" "$mnt/data/db.mdb" "$work/big.mdb" "$mnt/data"

if [[ -x $QUILLFEN_CONVERTER ]]; then
    for free in 0 16 48 96; do # restore of an old-format backup
        fresh 6m
        cp "$work/big.mdb" "$mnt/data/db.mdb"
        fill $free
        before=$(ls -A "$mnt/data" | sort)
        run restore "$mnt/data/db.mdb" "$jet"
        expect "old-format restore, ${free} KB free" "磁盘空间不足" "$mnt/data/db.mdb" "$work/big.mdb" "$mnt/data"
    done
fi
exit $((failures > 0))
