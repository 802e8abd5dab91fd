#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the test run.
#   pgcluster.sh start DIR   initdb into DIR/data, serve on the socket DIR/.s.PGSQL.5432
#   pgcluster.sh stop DIR    stop it and remove DIR
#   pgcluster.sh halt DIR    stop the server at once (as a crash would), keep its data
#   pgcluster.sh serve DIR   start the halted server again
# The server listens on its own socket directory only (no TCP port to clash with
# another build or a real server) and trusts local connections as "quillfen".
# PostgreSQL refuses to run as root, so root hands the cluster to "nobody".
set -euo pipefail
cmd=${1:?start or stop}
dir=${2:?directory}

bindir=$(pg_config --bindir 2>/dev/null || true)
if [ ! -x "$bindir/initdb" ]; then
  bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
fi
if [ ! -x "$bindir/initdb" ]; then
  echo "PostgreSQL server programs (initdb, pg_ctl) not found: run scripts/install-deps.sh" >&2
  exit 1
fi

as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  as_owner=(runuser -u nobody --)
fi

stop() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    (cd / && "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1) || true
  fi
  rm -rf "$dir"
}

serve() {
  "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -p 5432 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=50" \
    start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
}

case $cmd in
halt)
  # The cluster commits without waiting for its log: a checkpoint first keeps
  # what was committed, as durable commits would.
  "$bindir/psql" -q -h "$dir" -U quillfen -d postgres -c CHECKPOINT >/dev/null
  (cd / && "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null)
  ;;
serve)
  cd "$dir"
  "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" status >/dev/null 2>&1 && exit 0
  serve
  ;;
start)
  stop # whatever an interrupted run left behind
  mkdir -p "$dir"
  chmod 700 "$dir"
  [ ${#as_owner[@]} -gt 0 ] && chown nobody "$dir"
  cd "$dir"
  "${as_owner[@]}" "$bindir/initdb" -D "$dir/data" -U quillfen --auth=trust -E UTF8 --locale=C.UTF-8 \
    --no-sync >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  # Durability is pointless for data thrown away after the run.
  serve
  echo "PostgreSQL test cluster ready in $dir"
  ;;
stop)
  stop
  ;;
*)
  echo "usage: $0 start|stop|halt|serve DIR" >&2
  exit 2
  ;;
esac
