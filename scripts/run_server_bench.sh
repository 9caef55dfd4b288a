#!/usr/bin/env bash
# Runs the benchmarks of the server book beside the SQLite book against a private PostgreSQL
# cluster made for this run in a temporary folder and removed afterwards, whatever happens.
#
#   bash scripts/run_server_bench.sh [benchmark arguments...]
#   e.g. bash scripts/run_server_bench.sh --benchmark_filter='Stats|DayClose'
#
# Builds nothing: build the target first (ninja -C build server_book_bench). BUILD_DIR names
# another build folder.
set -euo pipefail

root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)
bench="${BUILD_DIR:-$root/build}/bench/server_book_bench"
if [ ! -x "$bench" ]; then
  echo "run_server_bench: $bench is not built (ninja -C build server_book_bench)" >&2
  exit 1
fi

# A short folder: the server's socket path must fit.
folder=$(mktemp -d "${TMPDIR:-/tmp}/kvsb.XXXXXX")
cleanup() {
  bash "$root/scripts/pg_test_cluster.sh" stop "$folder" || true
  rm -rf -- "$folder"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

KALVORA_PG_TEST=$(bash "$root/scripts/pg_test_cluster.sh" start "$folder")
export KALVORA_PG_TEST
"$bench" "$@"
