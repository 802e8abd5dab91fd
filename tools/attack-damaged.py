#!/usr/bin/env python3
"""Damaged copies of real files, restored by the maintenance worker: the damaged-file half of
tools/attack-maintenance.sh, which calls it.

    attack-damaged.py WORKER SCRATCH --backups N --jets N [--jobs N] [--jet SAMPLE.mdb]
    attack-damaged.py mutate IN OUT SEED     (one damaged copy)

SCRATCH holds orig.mdb (a small workshop) and orig.gzbk (the program's backup of it).
Every damaged backup must be refused, leaving db.mdb byte for byte and no other file, or restored
with exactly the rows of the intact backup and a file that passes integrity_check.
Every damaged Jet file is refused the same way or converted; a converted one is counted as whole
(every row as the intact file's), as holding other values with the same row counts and totals,
or as changed (a row count, the wage total or the reward total differs). Of the changed ones the
review shown before a conversion must give the change away: a piece-rate row named whose wage is
not price x quantity, or a month's figures that differ from the intact file's (what the user
checks against the paper). A changed file it shows neither way counts as a failure.
Prints one summary line per kind and exits 1 on any failure."""
import argparse, os, random, shutil, sqlite3, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

FIVE = ['worker_class', 'worker', 'salary', 'JK', 'temp_ffb']


def mutate(data, seed):
    """One kind of damage a disk does: flipped bits or bytes, pages swapped, doubled or zeroed, a cut."""
    r = random.Random(seed)
    b = bytearray(data)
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
    return bytes(b)


def connect(path):
    db = sqlite3.connect('file:%s?mode=ro' % path, uri=True)
    db.text_factory = bytes  # the bytes stored: damaged UTF-8 must not compare equal
    return db


def rows(path, tables=None):
    """Every row of every table (or of the tables named), in the order written, with its types."""
    with connect(path) as db:
        names = tables or [n.decode('utf-8', 'replace') for (n,) in db.execute(
            "select name from sqlite_master where type = 'table' order by name")]
        return {t: db.execute('select * from "%s" order by rowid' % t).fetchall() for t in names}


def integrity(path):
    with connect(path) as db:
        return db.execute('PRAGMA integrity_check').fetchall() == [(b'ok',)]


def totals(path):
    with connect(path) as db:
        counts = tuple(db.execute('select count(*) from "%s"' % t).fetchone()[0] for t in FIVE)
        return counts, db.execute('select total(salary_day) from salary').fetchone()[0], \
            db.execute('select total(money) from JK').fetchone()[0]


def restore(worker, step, db, source):
    try:
        p = subprocess.run([worker, step, db, source, '--once'], capture_output=True, timeout=300)
    except subprocess.TimeoutExpired:
        return None
    return p.stdout.decode('utf-8', 'replace').strip().split('\n')


class Trial:
    """One damaged copy in a folder of its own, with a db.mdb that a refusal must leave alone."""

    def __init__(self, scratch, kind, i, source, suffix):
        self.dir = os.path.join(scratch, '%s-%d' % (kind, i))
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(self.dir)
        self.db = os.path.join(self.dir, 'db.mdb')
        shutil.copyfile(os.path.join(scratch, 'orig.mdb'), self.db)
        self.damaged = os.path.join(scratch, '%s-%d%s' % (kind, i, suffix))
        with open(source, 'rb') as f:
            data = mutate(f.read(), i)
        with open(self.damaged, 'wb') as f:
            f.write(data)
        self.orig = os.path.join(scratch, 'orig.mdb')

    def untouched(self):
        with open(self.db, 'rb') as a, open(self.orig, 'rb') as b:
            same = a.read() == b.read()
        return same and os.listdir(self.dir) == ['db.mdb']

    def done(self, keep):
        shutil.rmtree(self.dir, ignore_errors=True)
        if not keep:
            os.remove(self.damaged)


def backups(args):
    ref_dir = os.path.join(args.scratch, 'ref-backup')
    os.makedirs(ref_dir, exist_ok=True)
    ref_db = os.path.join(ref_dir, 'db.mdb')
    shutil.copyfile(os.path.join(args.scratch, 'orig.mdb'), ref_db)
    assert restore(args.worker, 'restore', ref_db, os.path.join(args.scratch, 'orig.gzbk'))[-1] == 'ok'
    reference = rows(ref_db)

    def one(i):
        t = Trial(args.scratch, 'backup', i, os.path.join(args.scratch, 'orig.gzbk'), '.gzbk')
        said = restore(args.worker, 'restore', t.db, t.damaged)
        if said is None:
            verdict = 'hung'
        elif said[-1] != 'ok':
            verdict = 'refused' if t.untouched() else 'refused, but db.mdb changed'
        elif integrity(t.db) and rows(t.db) == reference:
            verdict = 'whole'
        else:
            verdict = 'damaged or changed'
        t.done(keep=verdict not in ('refused', 'whole'))
        return i, verdict

    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(one, range(1, args.backups + 1)))
    counts = {}
    for i, v in results:
        counts[v] = counts.get(v, 0) + 1
        if v not in ('refused', 'whole'):
            print('damaged backup %d: %s (kept as backup-%d.gzbk)' % (i, v, i))
    bad = len(results) - counts.get('refused', 0) - counts.get('whole', 0)
    print('damaged backups: %d tried, %d refused, %d restored whole, %d accepted damaged or changed%s' % (
        len(results), counts.get('refused', 0), counts.get('whole', 0), counts.get('damaged or changed', 0),
        '' if bad == counts.get('damaged or changed', 0) else ', %d other failures' % (
            bad - counts.get('damaged or changed', 0))))
    return bad


def review(said):
    months = [line for line in said if line.startswith('month\t')]
    mismatches = {line.split('\t', 2)[2] for line in said if line.startswith('mismatch\t')}
    return months, mismatches


def jets(args):
    ref_dir = os.path.join(args.scratch, 'ref-jet')
    os.makedirs(ref_dir, exist_ok=True)
    ref_db = os.path.join(ref_dir, 'db.mdb')
    shutil.copyfile(os.path.join(args.scratch, 'orig.mdb'), ref_db)
    said = restore(args.worker, 'restore-review', ref_db, args.jet)
    assert said[-1] == 'ok', said
    ref_rows, ref_totals, (ref_months, ref_odd) = rows(ref_db, FIVE), totals(ref_db), review(said)

    def one(i):
        t = Trial(args.scratch, 'jet', i, args.jet, '.mdb')
        said = restore(args.worker, 'restore-review', t.db, t.damaged)
        detail = ''
        if said is None:
            verdict = 'hung'
        elif said[-1] != 'ok':
            verdict = 'refused' if t.untouched() else 'refused, but db.mdb changed'
        elif rows(t.db, FIVE) == ref_rows:
            verdict = 'whole'
        elif totals(t.db) == ref_totals:
            verdict = 'same totals'
        else:
            months, odd = review(said)
            if odd - ref_odd:
                verdict = 'changed, named'
            elif months != ref_months:
                verdict = 'changed, month differs'
            else:
                verdict = 'changed, not shown'
            detail = ' %s -> %s' % (ref_totals, totals(t.db))
        t.done(keep=verdict not in ('refused', 'whole'))
        return i, verdict, detail

    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(one, range(1, args.jets + 1)))
    counts = {}
    for i, v, detail in results:
        counts[v] = counts.get(v, 0) + 1
        if v.startswith('changed') or v not in ('refused', 'whole', 'same totals'):
            print('damaged Jet file %d: %s%s (kept as jet-%d.mdb)' % (i, v, detail, i))
    c = lambda v: counts.get(v, 0)
    changed = c('changed, named') + c('changed, month differs') + c('changed, not shown')
    print('damaged Jet files: %d tried, %d refused, %d converted whole, %d converted with other values but the '
          'same row counts and totals, %d converted with a changed wage or reward total or row count: of those '
          '%d with a price x quantity mismatch named in the review, %d with a month figure differing from the '
          "intact file's (and no row named), %d shown neither way" % (
              len(results), c('refused'), c('whole'), c('same totals'), changed, c('changed, named'),
              c('changed, month differs'), c('changed, not shown')))
    other = len(results) - c('refused') - c('whole') - c('same totals') - changed
    if other:
        print('damaged Jet files: %d hung or refused with db.mdb changed' % other)
    return other + c('changed, not shown')


def main():
    if sys.argv[1:2] == ['mutate']:
        src, dst, seed = sys.argv[2:5]
        with open(src, 'rb') as f, open(dst + '.part', 'wb') as out:
            out.write(mutate(f.read(), int(seed)))
        os.replace(dst + '.part', dst)
        return
    ap = argparse.ArgumentParser()
    ap.add_argument('worker')
    ap.add_argument('scratch')
    ap.add_argument('--backups', type=int, default=100)
    ap.add_argument('--jets', type=int, default=100)
    ap.add_argument('--jobs', type=int, default=os.cpu_count() or 2)
    ap.add_argument('--jet', default=os.path.join(os.path.dirname(__file__), '..', 'tests', 'fixtures', 'jet',
                                                  'sample.mdb'))
    args = ap.parse_args()
    failures = 0
    if args.backups > 0:
        failures += backups(args)
    if args.jets > 0:
        failures += jets(args)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
