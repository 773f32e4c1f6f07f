#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the C++ tests, the
# page's type check and unit tests, the tests of the real window under Xvfb
# and a short fuzz run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

scripts/install-deps.sh --tests
scripts/build.sh -DLUMVALE_TESTS=ON

status=0
echo "== C++ tests"
(cd build && ctest --output-on-failure -j "$(nproc)") || status=1

echo "== page type check"
(cd ui && npm run --silent check) || status=1

echo "== page unit tests"
(cd ui && npx vitest run) || status=1

for extra in tests/window/run.sh tests/fuzz/run.sh; do
  if [ -x "$extra" ]; then
    echo "== $extra"
    "$extra" || status=1
  fi
done

if [ $status -ne 0 ]; then echo "SOME TESTS FAILED"; fi
exit $status
