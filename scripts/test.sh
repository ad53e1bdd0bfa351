#!/usr/bin/env bash
# The one test command: installs what is missing, configures, builds and runs every test, then
# builds the test programs again with AddressSanitizer and UndefinedBehaviorSanitizer (leaks
# checked too outside the widget tests) and runs them.
# ORVEL_TEST_PRESET picks another preset for the first pass; ORVEL_SANITIZE_RUN=0 skips the second.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
preset="${ORVEL_TEST_PRESET:-ci}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"

if [ "${ORVEL_SANITIZE_RUN:-1}" != 0 ] && [ "$preset" != sanitize ]; then
  cmake --preset sanitize >/dev/null
  cmake --build --preset sanitize
  ctest --preset sanitize
fi
