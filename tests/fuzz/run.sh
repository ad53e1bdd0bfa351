#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 orvel contributors
# Runs fuzz targets side by side at the lowest priority, each for the given wall time, and
# prints per target the CPU time used, executions, coverage and corpus size.
#   tests/fuzz/run.sh [-s SECONDS] [-b BUILD_DIR] [-w WORK_DIR] [TARGET...]
# The seed corpus in corpus/<target>/ is read, never written: new inputs go to
# WORK_DIR/<target>/, crashes to WORK_DIR/<target>-artifacts/.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
seconds=600
build="$here/../../build/fuzz"
work="${TMPDIR:-/tmp}/orvel-fuzz"
while getopts "s:b:w:" opt; do
  case "$opt" in
    s) seconds="$OPTARG" ;;
    b) build="$OPTARG" ;;
    w) work="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_records fuzz_duration fuzz_quick_add fuzz_iso_time fuzz_cli_args fuzz_token_file
           fuzz_shared_store fuzz_ics fuzz_routes)
fi

mkdir -p "$work"
for target in "${targets[@]}"; do
  binary="$build/tests/fuzz/$target"
  [ -x "$binary" ] || { echo "$target: not built ($binary)" >&2; exit 1; }
  mkdir -p "$work/$target" "$work/$target-artifacts"
  options=(-max_total_time="$seconds" -close_fd_mask=2 -print_final_stats=1
           -artifact_prefix="$work/$target-artifacts/")
  if [ -f "$here/$target.dict" ]; then
    options+=(-dict="$here/$target.dict")
  fi
  # Time zone for the wall-clock readers; targets that need another set it themselves.
  TZ=Europe/Berlin /usr/bin/time -f "cpu_seconds %U %S" -o "$work/$target.cpu" \
    nice -n 19 "$binary" "${options[@]}" "$work/$target" "$here/corpus/$target" >"$work/$target.log" 2>&1 &
done
wait || true

total=0
printf '%-18s %8s %12s %8s %8s %8s %s\n' target cpu_s execs cov ft corpus findings
for target in "${targets[@]}"; do
  read -r _ user sys < <(grep cpu_seconds "$work/$target.cpu" || echo "cpu_seconds 0 0")
  cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.0f", u + s }')
  total=$((total + cpu))
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/$target.log" | awk '{print $2}' | tail -1)
  last=$(grep -E '^#[0-9]+' "$work/$target.log" | tail -1)
  cov=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$last")
  corpus=$(find "$work/$target" -type f | wc -l)
  findings=$(find "$work/$target-artifacts" -type f | wc -l)
  printf '%-18s %8s %12s %8s %8s %8s %s\n' "$target" "$cpu" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$corpus" "$findings"
done
echo "total cpu seconds: $total"
