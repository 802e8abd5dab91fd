#!/usr/bin/env bash
# The long version of the killed-step and damaged-file tests: runs them for
# MINUTES minutes each (default 10) against a build directory, then (as root)
# backup, compaction and restore on a small tmpfs that fills up part way.
#   tools/attack-maintenance.sh [BUILD_DIR] [MINUTES]
# Every kill must leave a whole db.mdb with every reported commit, every
# damaged Jet file must be refused with a message or converted and checked,
# every damaged backup refused or restored with exactly its original rows,
# every damaged db.mdb left as it was by a start,
# and every step on a full disk must say "磁盘空间不足", leave db.mdb as it
# was and leave no partial file.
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
build=${1:-build}
minutes=${2:-10}
export QT_QPA_PLATFORM=offscreen
export QUILLFEN_CONVERTER="$build/quillfen"
export QUILLFEN_ATTACK_MS=$((minutes * 60 * 1000))
"$build/tests/maint/test_killedsteps"
"$build/tests/maint/test_jetimport" damagedFilesAreRefusedOrConvertedWhole

# --- Damaged files: backups, Jet files, db.mdb at start-up ------------------
# DAMAGED_BACKUPS and DAMAGED_JETS damaged copies each (default 200): every
# restore must refuse the file or bring back exactly the original rows; every
# start on a damaged db.mdb must leave it byte for byte.
worker="$build/tests/maint/maint_worker"
jet="$(dirname "$0")/../tests/fixtures/jet/sample.mdb"
failures=0
if command -v sqlite3 >/dev/null && command -v python3 >/dev/null; then
    scratch=$(mktemp -d)
    # mutate IN OUT SEED: a copy of IN with one kind of damage a disk does:
    # flipped bits or bytes, pages swapped, doubled or zeroed, a cut.
    mutate() {
        python3 - "$@" <<'PY'
import random, sys
src, dst, seed = sys.argv[1], sys.argv[2], int(sys.argv[3])
r = random.Random(seed)
b = bytearray(open(src, 'rb').read())
if b[:16] == b'SQLite format 3\0':
    ps = int.from_bytes(b[16:18], 'big')
    ps = 65536 if ps == 1 else ps
else:
    ps = 2048 if b[0x14] == 0 else 4096
pages = len(b) // ps
kind = r.choice(['bits', 'bytes', 'swap', 'double', 'zero', 'cut page', 'cut'])
if kind == 'bits':
    for _ in range(r.randint(1, 8)):
        b[r.randrange(len(b))] ^= 1 << r.randrange(8)
elif kind == 'bytes':
    for _ in range(r.randint(1, 4)):
        b[r.randrange(len(b))] = r.randrange(256)
elif kind in ('swap', 'double'):
    p, q = r.randrange(1, pages), r.randrange(1, pages)
    pp, qq = b[p * ps:(p + 1) * ps], b[q * ps:(q + 1) * ps]
    b[q * ps:(q + 1) * ps] = pp
    if kind == 'swap':
        b[p * ps:(p + 1) * ps] = qq
elif kind == 'zero':
    p = r.randrange(1, pages)
    b[p * ps:(p + 1) * ps] = bytes(ps)
elif kind == 'cut page':
    del b[r.randrange(1, pages) * ps:]
else:
    del b[r.randrange(100, len(b)):]
open(dst, 'wb').write(b)
PY
    }
    rows() { sqlite3 "$1" .dump; }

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
    mkdir -p "$scratch/data"
    cp "$scratch/orig.mdb" "$scratch/data/db.mdb"
    "$worker" restore "$scratch/data/db.mdb" "$scratch/orig.gzbk" --once >/dev/null
    reference=$(rows "$scratch/data/db.mdb")

    tried=0 refused=0 whole=0 bad=0
    for ((i = 1; i <= ${DAMAGED_BACKUPS:-200}; i++)); do
        mutate "$scratch/orig.gzbk" "$scratch/damaged.gzbk" "$i"
        rm -rf "$scratch/data" && mkdir -p "$scratch/data" && cp "$scratch/orig.mdb" "$scratch/data/db.mdb"
        said=$("$worker" restore "$scratch/data/db.mdb" "$scratch/damaged.gzbk" --once 2>&1) || true
        tried=$((tried + 1))
        if [[ $said != ok ]]; then
            refused=$((refused + 1))
        elif [[ $(sqlite3 "$scratch/data/db.mdb" 'PRAGMA integrity_check' 2>&1) == ok &&
                $(rows "$scratch/data/db.mdb") == "$reference" ]]; then
            whole=$((whole + 1))
        else
            bad=$((bad + 1))
            cp "$scratch/damaged.gzbk" "$scratch/accepted-$i.gzbk"
            echo "damaged backup $i: restored, but damaged or with other rows"
        fi
    done
    echo "damaged backups: $tried tried, $refused refused, $whole restored whole, $bad restored damaged or changed"
    failures=$((failures + bad))

    if [[ -x $QUILLFEN_CONVERTER ]]; then
        counts() { sqlite3 "$1" "select (select count(*) from worker_class), (select count(*) from worker),
            (select count(*) from salary), (select count(*) from JK), (select total(salary_day) from salary),
            (select total(money) from JK)"; }
        rm -rf "$scratch/data" && mkdir -p "$scratch/data" && cp "$scratch/orig.mdb" "$scratch/data/db.mdb"
        "$worker" restore "$scratch/data/db.mdb" "$jet" --once >/dev/null
        reference=$(counts "$scratch/data/db.mdb")
        tried=0 refused=0 whole=0 bad=0
        for ((i = 1; i <= ${DAMAGED_JETS:-200}; i++)); do
            mutate "$jet" "$scratch/damaged.mdb" "$i"
            rm -rf "$scratch/data" && mkdir -p "$scratch/data" && cp "$scratch/orig.mdb" "$scratch/data/db.mdb"
            said=$(timeout 300 "$worker" restore "$scratch/data/db.mdb" "$scratch/damaged.mdb" --once 2>&1) || true
            tried=$((tried + 1))
            if [[ $said != ok ]]; then
                refused=$((refused + 1))
            elif [[ $(counts "$scratch/data/db.mdb") == "$reference" ]]; then
                whole=$((whole + 1))
            else
                bad=$((bad + 1))
                cp "$scratch/damaged.mdb" "$scratch/accepted-$i.mdb"
                echo "damaged Jet file $i: converted with other rows or sums: $(counts "$scratch/data/db.mdb")"
            fi
        done
        echo "damaged Jet files: $tried tried, $refused refused, $whole converted whole," \
            "$bad converted with other row counts or sums"
        failures=$((failures + bad))

        # Starts on a damaged db.mdb: the program asks and waits; killed after
        # a few seconds, it must have left the file as it was.
        tried=0 kept=0
        for damage in "cells" "garbled" "swap" "index" "cut"; do
            rm -rf "$scratch/start" && mkdir -p "$scratch/start"
            cp "$scratch/orig.mdb" "$scratch/start/db.mdb"
            case $damage in
            cells) printf '\0\0' | dd of="$scratch/start/db.mdb" bs=1 seek=103 conv=notrunc status=none ;;
            garbled) head -c 4000 /dev/urandom | dd of="$scratch/start/db.mdb" bs=1 seek=100 conv=notrunc status=none ;;
            swap) mutate "$scratch/orig.mdb" "$scratch/start/db.mdb" 7 ;;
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
exit $((failures > 0))
