#!/usr/bin/env bash
# Builds lumvale and starts it, on a Parquet file when one is given.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
exec "$top/build/lumvale" "$@"
