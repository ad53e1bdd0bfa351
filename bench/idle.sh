#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 orvel contributors
#
# The app at rest: signed in with TASKS tasks, its agent running, the window open and never
# touched, for SECONDS_ seconds (ten minutes unless told). At the end it prints, for the app, its
# agent and the service: CPU seconds, voluntary context switches (wake-ups) and bytes written
# to storage over the period, and what went over the wire between the desktop and the service
# (requests, connections, bytes each way), counted by a relay in between.
#
#   xvfb-run -a bench/idle.sh BUILD_DIR          e.g. xvfb-run -a bench/idle.sh build/bench
#   SECONDS_=120 TASKS=1000 SETTLE=20 xvfb-run -a bench/idle.sh build/bench
#
# The period starts SETTLE seconds after the app's list is painted, so that the start itself is
# not counted. Needs a display (xvfb-run -a), python3.
set -eu

build=${1:?usage: idle.sh BUILD_DIR}
duration=${SECONDS_:-600}
tasks=${TASKS:-1000}
settle=${SETTLE:-20}
here=$(dirname "$0")

. "$here/bench_env.sh"
trap bench_cleanup EXIT INT TERM
bench_start_server
bench_sign_up "$tasks"

server_port=${base##*:}
python3 "$here/count_proxy.py" "$server_port" "$work/wire.txt" >"$work/proxy.out" &
proxy_pid=$!
extra_pids=$proxy_pid
for _ in $(seq 50); do [ -s "$work/proxy.out" ] && break; sleep 0.1; done
export ORVEL_API_BASE="http://127.0.0.1:$(head -1 "$work/proxy.out")"

ORVEL_STARTUP_TRACE=1 "$app" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
extra_pids="$app_pid $proxy_pid"
for _ in $(seq 600); do
    grep -q '^orvel: list-painted' "$work/app.err" 2>/dev/null && break
    kill -0 "$app_pid" 2>/dev/null || { echo "idle: the app exited" >&2; tail -5 "$work/app.err" >&2; exit 1; }
    sleep 0.1
done
sleep "$settle"

# The agent was started by the app, detached: it is found by this run's own folders.
agent_pid=
for pid in $(bench_own_pids); do
    if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q -- '--agent'; then
        agent_pid=$pid
    fi
done
[ -n "$agent_pid" ] && extra_pids="$app_pid $agent_pid $proxy_pid"

# sample PID: cpu ticks, voluntary switches, storage bytes written, bytes written by write calls
sample() {
    [ -n "$1" ] && [ -r "/proc/$1/stat" ] || { echo "0 0 0 0"; return; }
    ticks=$(sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }')
    switches=$(awk '/^voluntary_ctxt_switches:/ { print $2 }' "/proc/$1/status")
    written=$(awk '/^write_bytes:/ { print $2 }' "/proc/$1/io")
    wchar=$(awk '/^wchar:/ { print $2 }' "/proc/$1/io")
    echo "$ticks $switches $written $wchar"
}

before_app=$(sample "$app_pid"); before_agent=$(sample "$agent_pid"); before_server=$(sample "$server_pid")
# The wire is counted from here: a snapshot of the relay's totals.
kill -USR1 "$proxy_pid" 2>/dev/null || true
requests_before=$(wc -l <"$work/server.log")
sleep "$duration"
after_app=$(sample "$app_pid"); after_agent=$(sample "$agent_pid"); after_server=$(sample "$server_pid")
requests_after=$(wc -l <"$work/server.log")
kill "$proxy_pid"; wait "$proxy_pid" 2>/dev/null || true

hz=$(getconf CLK_TCK)
echo "idle: $duration s at rest, $tasks tasks, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-8s %10s %12s %14s %14s\n' process cpu_s wakeups storage_bytes write_calls_bytes
for who in app agent server; do
    eval "b=\$before_$who a=\$after_$who"
    set -- $b $a
    printf '%-8s %10.2f %12d %14d %14d\n' "$who" "$(awk "BEGIN { print ($5 - $1) / $hz }")" $(($6 - $2)) $(($7 - $3)) $(($8 - $4))
done
echo "service: $((requests_after - requests_before)) requests in the period:"
sed -n "$((requests_before + 1)),${requests_after}p" "$work/server.log" | awk '{ print $1, $2, $3 }' | sort | uniq -c
echo "wire over the period: $(cat "$work/wire.txt")"
