#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 orvel contributors
#
# Soak run: the app signed in against a fresh orvel-server holding TASKS tasks, its list
# polling every POLL_MS milliseconds, watched for SECONDS seconds. Every SAMPLE seconds it
# prints the app's resident memory, open files and live QObjects, and the requests served.
#
#   bench/soak.sh BUILD_DIR            e.g. bench/soak.sh build/release
#   SECONDS_=600 TASKS=1000 POLL_MS=100 SAMPLE=10 bench/soak.sh build/default
#
# Needs orvel, orvel-cli and orvel-server built in BUILD_DIR, python3 for the task upload.
# The app runs offscreen with XDG folders of its own; nothing of the user's is touched.
set -eu

build=${1:?usage: soak.sh BUILD_DIR}
duration=${SECONDS_:-600}
tasks=${TASKS:-1000}
poll=${POLL_MS:-100}
sample=${SAMPLE:-10}

app=$build/src/app/orvel
cli=$build/src/cli/orvel-cli
server=$build/server/orvel-server
for bin in "$app" "$cli" "$server"; do
    [ -x "$bin" ] || { echo "soak: $bin is not built" >&2; exit 2; }
done

work=$(mktemp -d /tmp/orvel-soak.XXXXXX)
server_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    echo "soak: logs kept in $work" >&2
}
trap cleanup EXIT INT TERM

for d in data config cache runtime; do mkdir -p "$work/$d"; done
chmod 700 "$work/runtime"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen
export ORVEL_TOKEN_FILE="$work/tokens.json"

"$server" --db "$work/db.sqlite" --listen 127.0.0.1:0 >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
base=
for _ in $(seq 100); do
    base=$(sed -n 's/^orvel-server: listening on \(http:[^ ]*\).*/\1/p' "$work/server.out")
    [ -n "$base" ] && break
    sleep 0.1
done
[ -n "$base" ] || { echo "soak: the server did not start" >&2; exit 1; }
export ORVEL_API_BASE="$base"

ORVEL_PASSWORD="soak-password-$(date +%s)" "$cli" register soak@example.org soak "Soak Run" >/dev/null

# The tasks go straight to the service: one process, one connection per task.
python3 - "$base" "$work/tokens.json" "$tasks" <<'EOF'
import json, sys, urllib.request, datetime
base, token_file, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
tokens = json.load(open(token_file))
access = next(v for k, v in tokens.items() if "access" in k)
today = datetime.date.today()
for i in range(count):
    body = {"title": f"Soak task {i + 1}", "notes": "Written by the soak run.", "priority": 1 + i % 3}
    if i % 10:
        body["due_date"] = (today + datetime.timedelta(days=i % 21 - 7)).isoformat()
        if i % 3:
            body["due_time"] = f"{8 + i % 10:02d}:{(i * 5) % 60:02d}"
            body["estimated_minutes"] = 15 * (1 + i % 8)
    request = urllib.request.Request(base + "/api/todos/", data=json.dumps(body).encode(), method="POST",
                                     headers={"Content-Type": "application/json",
                                              "Authorization": "Bearer " + access})
    urllib.request.urlopen(request).read()
EOF

ORVEL_POLL_INTERVAL_MS=$poll ORVEL_OBJECT_COUNT_MS=$((sample * 1000)) "$app" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!

echo "soak: $tasks tasks, polling every ${poll} ms, ${duration} s, app pid $app_pid, logs in $work"
printf '%6s %10s %6s %9s %9s\n' seconds rss_kb fds qobjects requests
start=$(date +%s)
while :; do
    sleep "$sample"
    kill -0 "$app_pid" 2>/dev/null || { echo "soak: the app exited" >&2; tail -5 "$work/app.err" >&2; exit 1; }
    now=$(( $(date +%s) - start ))
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status")
    fds=$(ls "/proc/$app_pid/fd" | wc -l)
    objects=$(sed -n 's/^orvel: qobjects //p' "$work/app.err" | tail -1)
    requests=$(grep -c "GET /api/todos/" "$work/server.log" || true)
    printf '%6s %10s %6s %9s %9s\n' "$now" "$rss" "$fds" "${objects:--}" "$requests"
    [ "$now" -ge "$duration" ] && break
done
