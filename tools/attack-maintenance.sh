#!/usr/bin/env bash
# The long version of the killed-step and damaged-file tests, against a build directory:
#   tools/attack-maintenance.sh [BUILD_DIR] [--minutes N] [--backups N] [--jets N] [--jobs N]
# --minutes: how long the killed-step and Jet fuzz tests run each (default 0: their own short run);
# --backups, --jets: how many damaged backups and damaged Jet files to restore (default 100 each;
# the issue's run is --backups 2000 --jets 4000); --jobs: how many at once (default: the cores).
# Then starts on damaged db.mdb files and, as root, the full-disk runs (backup, compaction,
# restore, report exports on a small tmpfs that fills up part way) and the owner runs (a
# read-only db.mdb is neither compacted nor restored; a replaced db.mdb keeps owner and mode).
# Every kill must leave a whole db.mdb with every reported commit; every damaged backup is
# refused or restored with exactly its original rows; every damaged Jet file is refused or
# converted, and a converted one with a changed total is shown by the review before conversion
# (tools/attack-damaged.py counts them); every damaged db.mdb is left as it was by a start;
# every step on a full disk says "磁盘空间不足", leaves db.mdb and the older file as they were
# and leaves no partial file.
set -euo pipefail

# The five tables of the first release, as an older program wrote them.
five_tables() {
    cat <<'SQL'
CREATE TABLE worker_class (class_id INTEGER, class_name TEXT);
CREATE TABLE worker (id INTEGER, name_worker TEXT, class_worker INTEGER);
CREATE TABLE salary (ord INTEGER, id INTEGER, unt TEXT, salary_unt REAL, worknum REAL, salary_day REAL, day TEXT);
CREATE TABLE JK (jkid INTEGER, id INTEGER, money REAL, jkdate TEXT, expn TEXT);
CREATE TABLE temp_ffb (xu INTEGER, workername TEXT, classname TEXT, worknum SINGLE, bsc REAL, jl REAL, kf REAL,
                       "real" REAL);
SQL
}
build=build minutes=0 backups=100 jets=100 jobs=$(nproc)
while (($#)); do
    case $1 in
    --minutes) minutes=$2; shift 2 ;;
    --backups) backups=$2; shift 2 ;;
    --jets) jets=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) build=$1; shift ;;
    esac
done
tools=$(dirname "$0")
export QT_QPA_PLATFORM=offscreen
# Qt asks for one and says so on every start without it.
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
export QUILLFEN_CONVERTER="$build/quillfen"
if ((minutes > 0)); then
    export QUILLFEN_ATTACK_MS=$((minutes * 60 * 1000))
    # Qt Test stops a test function after 5 minutes, all its data rows together:
    # the killed-step test runs each of its steps that long.
    export QTEST_FUNCTION_TIMEOUT=$((minutes * 60 * 1000 * 10 + 300000))
fi
"$build/tests/maint/test_killedsteps"
"$build/tests/maint/test_jetimport" damagedFilesAreRefusedOrConvertedWhole

# --- Damaged files: backups, Jet files, db.mdb at start-up ------------------
worker="$build/tests/maint/maint_worker"
jet="$tools/../tests/fixtures/jet/sample.mdb"
failures=0
if command -v sqlite3 >/dev/null && command -v python3 >/dev/null; then
    scratch=$(mktemp -d)
    # A workshop of about 1 MB, backed up by the program (with its fingerprint).
    { five_tables; cat; } <<'SQL' | sqlite3 "$scratch/orig.mdb"
CREATE INDEX salary_day_idx ON salary(day);
CREATE INDEX salary_id_ord_idx ON salary(id, ord);
INSERT INTO worker_class VALUES (1, '木工');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)
  INSERT INTO worker SELECT i, '员工' || i, 1 FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 11999)
  INSERT INTO salary SELECT CAST(strftime('%Y%m%d', date('2026-01-01', '+' || (i / 40) || ' days')) AS INTEGER),
         i % 40 + 1, '计件工资', 1.5, i % 13, 1.5 * (i % 13) + 0.25, date('2026-01-01', '+' || (i / 40) || ' days')
         FROM n;
SQL
    "$worker" backup "$scratch/orig.mdb" "$scratch/orig.gzbk" --once >/dev/null
    if [[ ! -x $QUILLFEN_CONVERTER ]]; then
        jets=0
    fi
    python3 "$tools/attack-damaged.py" "$worker" "$scratch" --backups "$backups" --jets "$jets" --jobs "$jobs" \
        --jet "$jet" || failures=$((failures + 1))
    if ls "$scratch"/*-[0-9]* >/dev/null 2>&1; then
        keepdir=$(mktemp -d /tmp/attack-kept.XXXXXX)
        mv "$scratch"/*-[0-9]* "$keepdir/"
        echo "the damaged files accepted are kept in $keepdir"
    fi

    if [[ -x $QUILLFEN_CONVERTER ]]; then
        # Starts on a damaged db.mdb: the program asks and waits; killed after
        # a few seconds, it must have left the file as it was.
        tried=0 kept=0
        for damage in "cells" "garbled" "swap" "index" "cut"; do
            rm -rf "$scratch/start" && mkdir -p "$scratch/start"
            cp "$scratch/orig.mdb" "$scratch/start/db.mdb"
            case $damage in
            cells) printf '\0\0' | dd of="$scratch/start/db.mdb" bs=1 seek=103 conv=notrunc status=none ;;
            garbled) head -c 4000 /dev/urandom | dd of="$scratch/start/db.mdb" bs=1 seek=100 conv=notrunc status=none ;;
            swap) python3 "$tools/attack-damaged.py" mutate "$scratch/orig.mdb" "$scratch/start/db.mdb" 7 ;;
            index) sqlite3 "$scratch/start/db.mdb" "PRAGMA writable_schema = ON;
                UPDATE sqlite_master SET sql = replace(sql, '(day)', '(unt)') WHERE name = 'salary_day_idx';" ;;
            cut) truncate -s $(($(stat -c %s "$scratch/start/db.mdb") / 2)) "$scratch/start/db.mdb" ;;
            esac
            cp "$scratch/start/db.mdb" "$scratch/damaged-start.mdb"
            timeout 8 "$QUILLFEN_CONVERTER" --data-dir "$scratch/start" >/dev/null 2>&1 || true
            tried=$((tried + 1))
            if cmp -s "$scratch/start/db.mdb" "$scratch/damaged-start.mdb" &&
                [[ -z $(ls -A "$scratch/start" | grep -v -x -e db.mdb -e .quillfen.lock) ]]; then
                kept=$((kept + 1))
            else
                failures=$((failures + 1))
                echo "start on a damaged db.mdb ($damage): the file was changed: $(ls -A "$scratch/start" | tr '\n' ' ')"
            fi
        done
        echo "starts on a damaged db.mdb: $tried tried, $kept left byte for byte"
    fi
    rm -rf "$scratch"
else
    echo "damaged-file runs skipped (need sqlite3 and python3)"
fi

# --- A real full disk -------------------------------------------------------
if [[ $(id -u) != 0 ]] || ! command -v sqlite3 >/dev/null; then
    echo "full-disk run skipped (needs root to mount a tmpfs, and sqlite3)"
    exit $((failures > 0))
fi
work=$(mktemp -d)
mnt="$work/disk"
mkdir -p "$mnt"
trap 'umount "$mnt" 2>/dev/null || true; rm -rf "$work"' EXIT

# A workshop of about 4 MB: 200 employees, 80,000 days.
{ five_tables; cat; } <<'SQL' | sqlite3 "$work/big.mdb"
INSERT INTO worker_class VALUES (1, '木工');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
  INSERT INTO worker SELECT i, '员工' || i, 1 FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 79999)
  INSERT INTO salary SELECT CAST(strftime('%Y%m%d', date('2012-01-01', '+' || (i / 200) || ' days')) AS INTEGER),
         i % 200 + 1, '计件工资', 1.5, i % 13, 1.5 * (i % 13), date('2012-01-01', '+' || (i / 200) || ' days') FROM n;
SQL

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
# Report exports over an older file on a full disk: the older file stays as it was.
head -c 3000 /dev/urandom >"$work/older-report"
for format in pdf jpeg xlsx html; do
    for free in 0 4; do
        fresh 1m
        cp "$work/older-report" "$mnt/report.$format"
        fill $free
        before=$(ls -A "$mnt" | sort)
        run "export-$format" - "$mnt/report.$format"
        verdict=ok
        grep -q "磁盘空间不足" <<<"$said" || verdict="said: $said"
        cmp -s "$mnt/report.$format" "$work/older-report" || verdict="the older file changed"
        [[ $(ls -A "$mnt" | sort) == "$before" ]] || verdict="left: $(ls -A "$mnt" | tr '\n' ' ')"
        if [[ $verdict == ok ]]; then
            echo "full disk, $format export, ${free} KB free: ok, the older file kept ($(head -c 120 <<<"$said" | tr '\n' ' '))"
        else
            echo "full disk, $format export, ${free} KB free: FAILED: $verdict"
            failures=$((failures + 1))
        fi
    done
done
umount "$mnt"

# --- Owners ------------------------------------------------------------------
# A db.mdb its owner made read-only, in a folder others may write: the program
# (run as an ordinary user by the test) neither compacts nor restores it.
if "$build/tests/maint/test_maint_toolbar" readOnlyDatabaseIsNeitherCompactedNorRestored >"$work/owner.log" 2>&1; then
    echo "read-only db.mdb: neither compacted nor restored, owner, mode and bytes kept"
else
    echo "read-only db.mdb: FAILED"; grep -E "FAIL|Loc" "$work/owner.log"
    failures=$((failures + 1))
fi
# A db.mdb of another user that the program may write (here: root's program on
# nobody's file): the file that replaces it keeps its owner and mode.
owner=$(id -u nobody) group=$(id -g nobody)
for step in compact restore; do
    rm -rf "$work/owned" && mkdir -p "$work/owned"
    cp "$work/big.mdb" "$work/owned/db.mdb"
    chown "$owner:$group" "$work/owned/db.mdb"
    chmod 0640 "$work/owned/db.mdb"
    if [[ $step == compact ]]; then run compact "$work/owned/db.mdb" -; else run restore "$work/owned/db.mdb" "$work/big.mdb"; fi
    got=$(stat -c '%u:%g %a' "$work/owned/db.mdb")
    if [[ $said == ok && $got == "$owner:$group 640" && $(sqlite3 "$work/owned/db.mdb" 'PRAGMA integrity_check') == ok ]]; then
        echo "$step of another user's db.mdb: ok, owner and mode kept ($got)"
    else
        echo "$step of another user's db.mdb: FAILED: $said, now $got"
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
