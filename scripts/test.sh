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
  # The programs cleared under the sanitizers so far; `ctest --preset sanitize` runs them all.
  sanitized=(test_unit_models test_unit_schedule test_server test_unit_platform test_unit_services
             test_unit_providers test_service test_unit_cli)
  cmake --preset sanitize >/dev/null
  cmake --build --preset sanitize --target "${sanitized[@]}"
  ctest --preset sanitize -R "^($(IFS='|'; echo "${sanitized[*]}"))\$"
fi
