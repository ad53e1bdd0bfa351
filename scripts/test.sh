#!/usr/bin/env bash
# The one test command: installs what is missing, then makes one build of everything (the app,
# the service, the tests, the benchmarks) with AddressSanitizer and UndefinedBehaviorSanitizer,
# at -O1 with warnings as errors, and runs every test in it (leaks checked too outside the widget
# tests). ORVEL_TEST_PRESET picks another preset.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
preset="${ORVEL_TEST_PRESET:-ci}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"
