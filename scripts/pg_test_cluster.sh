#!/usr/bin/env bash
# A private PostgreSQL server for the tests of the server book.
#
#   bash scripts/pg_test_cluster.sh start <folder>   makes and starts a fresh cluster
#   bash scripts/pg_test_cluster.sh stop <folder>    stops it and removes its files
#
# The cluster lives in a new temporary folder (a short path, so its socket name fits) and
# listens on a Unix socket in that folder only: no TCP port, nothing another user can reach.
# Authentication is "trust" on that private socket; the superuser role is "kalvora".
# <folder> (made if missing) receives:
#   socket            a link to the cluster folder, so the connection string is known before
#                     the cluster is made: host='<folder>/socket' port=5432 user=kalvora dbname=postgres
#   conninfo          that connection string, also printed on start
#   cluster           the path of the temporary cluster folder, for stop
#   server.log        the server's log (after stop)
# The tests read the connection string from KALVORA_PG_TEST (set by ctest).
# Run as root, the server runs as the user "postgres" (made by Debian's package), which owns
# the temporary folder; PostgreSQL refuses to run as root.
set -euo pipefail

usage() { echo "usage: $0 start|stop <folder>" >&2; exit 2; }
[ $# -eq 2 ] || usage
action=$1
folder=$2

find_bin() {
  local name=$1 dir
  if command -v "$name" >/dev/null 2>&1; then command -v "$name"; return; fi
  if command -v pg_config >/dev/null 2>&1; then
    dir=$(pg_config --bindir)
    if [ -x "$dir/$name" ]; then echo "$dir/$name"; return; fi
  fi
  for dir in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [ -x "$dir/$name" ]; then echo "$dir/$name"; return; fi
  done
  echo "pg_test_cluster: $name not found (install postgresql: bash scripts/setup.sh)" >&2
  exit 1
}

# Runs a command as the cluster's owner: ourselves, or "postgres" when we are root.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    if command -v runuser >/dev/null 2>&1; then
      runuser -u postgres -- "$@"
    else
      setpriv --reuid=postgres --regid=postgres --init-groups -- "$@"
    fi
  else
    "$@"
  fi
}

stop_cluster() {
  [ -f "$folder/cluster" ] || return 0
  local cluster
  cluster=$(cat "$folder/cluster")
  # Only a folder this script made is ever removed.
  case "$cluster" in
    */kalvora-pg.*) ;;
    *) echo "pg_test_cluster: refusing to remove $cluster" >&2; exit 1 ;;
  esac
  if [ -f "$cluster/data/postmaster.pid" ]; then
    as_owner "$(find_bin pg_ctl)" -D "$cluster/data" -m fast -w stop >/dev/null || true
  fi
  rm -rf -- "$cluster"
  rm -f -- "$folder/cluster" "$folder/conninfo" "$folder/socket"
}

case "$action" in
  start)
    mkdir -p -- "$folder"
    folder=$(cd -- "$folder" && pwd)
    stop_cluster  # a cluster left over from an interrupted run
    # A Unix socket's path holds at most 107 bytes.
    if [ ${#folder} -gt 80 ]; then
      echo "pg_test_cluster: the folder's path is too long for a socket path: $folder" >&2
      exit 1
    fi
    initdb=$(find_bin initdb)
    pg_ctl=$(find_bin pg_ctl)
    if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
      echo "pg_test_cluster: run as root, but there is no user \"postgres\" to run the server" >&2
      exit 1
    fi
    cluster=$(mktemp -d "${TMPDIR:-/tmp}/kalvora-pg.XXXXXX")
    echo "$cluster" >"$folder/cluster"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$cluster"
    chmod 700 "$cluster"
    as_owner "$initdb" -D "$cluster/data" -U kalvora -A trust -E UTF8 --locale=C.UTF-8 --no-sync \
      >"$folder/server.log" 2>&1 || { cat "$folder/server.log" >&2; exit 1; }
    # Only the private socket, trusted; every other way in is refused.
    printf 'local all all trust\n' | as_owner tee "$cluster/data/pg_hba.conf" >/dev/null
    # A throwaway cluster: durability is not worth the disk syncs.
    as_owner "$pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 \
      -o "-c listen_addresses='' -c unix_socket_directories='$cluster' -c unix_socket_permissions=0700 -c port=5432 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
      start >/dev/null || { cat "$cluster/server.log" >&2; exit 1; }
    ln -sfn -- "$cluster" "$folder/socket"
    conninfo="host='$folder/socket' port=5432 user=kalvora dbname=postgres"
    echo "$conninfo" >"$folder/conninfo"
    echo "$conninfo"
    ;;
  stop)
    [ -d "$folder" ] || exit 0
    folder=$(cd -- "$folder" && pwd)
    if [ -f "$folder/cluster" ] && [ -f "$(cat "$folder/cluster")/server.log" ]; then
      cp -- "$(cat "$folder/cluster")/server.log" "$folder/server.log" 2>/dev/null || true
    fi
    stop_cluster
    ;;
  *) usage ;;
esac
