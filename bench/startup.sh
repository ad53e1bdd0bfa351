#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 orvel contributors
#
# The app's start against a bare QMainWindow, measured the same way in the same run: each of
# RUNS rounds starts the bare window, the app cold (nothing kept) and the app cached (its kept
# copy from the round before), one after another, and the medians are printed at the end.
# Figures: first frame and list painted (ms since the kernel started the process, as the app's
# ORVEL_STARTUP_TRACE reports them) and peak RSS (kB, /usr/bin/time). The service is a fresh
# orvel-server on loopback holding TASKS tasks.
#
#   xvfb-run -a bench/startup.sh BUILD_DIR [BARE_WINDOW]    e.g. build/bench build/bench/bench/orvel-bare-window
#   RUNS=5 TASKS=1000
#
# Needs a display (xvfb-run -a gives one), python3 and /usr/bin/time.
set -eu

build=${1:?usage: startup.sh BUILD_DIR [BARE_WINDOW]}
bare=${2:-$build/bench/orvel-bare-window}
runs=${RUNS:-5}
tasks=${TASKS:-1000}
[ -x "$bare" ] || { echo "startup: $bare is not built" >&2; exit 2; }

. "$(dirname "$0")/bench_env.sh"
trap bench_cleanup EXIT INT TERM
bench_start_server
bench_sign_up "$tasks"

# One agent for the whole run, so that no start of the app spawns one of its own.
"$app" --agent >"$work/agent.log" 2>&1 &
extra_pids=$!

kept="$XDG_DATA_HOME/orvel/offline/tasks.json"
results="$work/results.txt"
: >"$results"

# run_app KIND: one start of the app until its list is painted.
run_app() {
    [ "$1" = cold ] && rm -f "$kept"
    ORVEL_STARTUP_TRACE=1 ORVEL_EXIT_AFTER=list-painted \
        /usr/bin/time -f 'peak %M' "$app" >"$work/app.out" 2>"$work/app.err" || true
    frame=$(sed -n 's/^orvel: first-frame \([0-9.]*\) ms/\1/p' "$work/app.err")
    painted=$(sed -n 's/^orvel: list-painted \([0-9.]*\) ms/\1/p' "$work/app.err")
    peak=$(sed -n 's/^peak \([0-9]*\)$/\1/p' "$work/app.err")
    echo "$1 ${frame:-nan} ${painted:-nan} ${peak:-nan}" >>"$results"
}

run_bare() {
    /usr/bin/time -f 'peak %M' "$bare" >"$work/bare.out" 2>"$work/bare.err" || true
    frame=$(sed -n 's/^bare: first-frame \([0-9.]*\) ms/\1/p' "$work/bare.err")
    peak=$(sed -n 's/^peak \([0-9]*\)$/\1/p' "$work/bare.err")
    echo "bare ${frame:-nan} - ${peak:-nan}" >>"$results"
}

# A first start of each, not counted: it pulls the libraries into the page cache.
run_bare; run_app cold; run_app cached
: >"$results"
i=0
while [ "$i" -lt "$runs" ]; do
    run_bare
    run_app cold
    run_app cached
    i=$((i + 1))
done

echo "startup: $runs rounds, $tasks tasks, load $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$results" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
def med(kind, col):
    vals = [float(r[col]) for r in rows if r[0] == kind and r[col] not in ("nan", "-")]
    return statistics.median(vals) if vals else float("nan")
bare_frame, bare_peak = med("bare", 1), med("bare", 3)
print(f"{'':8} {'first frame ms':>15} {'list painted ms':>16} {'peak RSS kB':>12}")
print(f"{'bare':8} {bare_frame:15.1f} {'-':>16} {bare_peak:12.0f}")
for kind in ("cold", "cached"):
    frame, painted, peak = med(kind, 1), med(kind, 2), med(kind, 3)
    print(f"{kind:8} {frame:15.1f} {painted:16.1f} {peak:12.0f}   "
          f"frame {frame / bare_frame:.2f}x bare, peak {peak / bare_peak:.2f}x bare")
PY
