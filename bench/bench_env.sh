# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 orvel contributors
#
# Shared by the shell benches: private XDG folders, a fresh orvel-server on a free loopback
# port, an account signed in through a token file, and TASKS tasks uploaded straight to the
# service. Source it after setting build=BUILD_DIR; it sets work, base, server_pid.
# Every process it starts is ended by its own id in bench_cleanup (call it from the trap).

app=$build/src/app/orvel
cli=$build/src/cli/orvel-cli
server=$build/server/orvel-server
for bin in "$app" "$cli" "$server"; do
    [ -x "$bin" ] || { echo "bench: $bin is not built" >&2; exit 2; }
done

work=$(mktemp -d /tmp/orvel-bench.XXXXXX)
server_pid=
extra_pids=

bench_cleanup() {
    for pid in $extra_pids $server_pid; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    echo "bench: logs kept in $work" >&2
}

for d in data config cache runtime; do mkdir -p "$work/$d"; done
chmod 700 "$work/runtime"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/runtime"
export ORVEL_TOKEN_FILE="$work/tokens.json"

# The server keeps its own log; each request is one line of it.
bench_start_server() {
    "$server" --db "$work/db.sqlite" --listen 127.0.0.1:0 >"$work/server.out" 2>"$work/server.log" &
    server_pid=$!
    base=
    for _ in $(seq 100); do
        base=$(sed -n 's/^orvel-server: listening on \(http:[^ ]*\).*/\1/p' "$work/server.out")
        [ -n "$base" ] && break
        sleep 0.1
    done
    [ -n "$base" ] || { echo "bench: the server did not start" >&2; exit 1; }
    export ORVEL_API_BASE="$base"
}

# bench_sign_up COUNT: a new account signed in through the token file, with COUNT tasks
# (most of them dated over three weeks around today, some with times and estimates).
bench_sign_up() {
    ORVEL_PASSWORD="bench-password-$(date +%s)" "$cli" register bench@example.org bench "Bench Run" >/dev/null
    python3 - "$base" "$ORVEL_TOKEN_FILE" "$1" <<'PY'
import json, sys, urllib.request, datetime
base, token_file, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
tokens = json.load(open(token_file))
access = next(v for k, v in tokens.items() if "access" in k)
today = datetime.date.today()
for i in range(count):
    body = {"title": f"Bench task {i + 1}", "notes": "Written by the bench run.", "priority": 1 + i % 3}
    if i % 10:
        body["due_date"] = (today + datetime.timedelta(days=i % 21 - 7)).isoformat()
        if i % 3:
            body["due_time"] = f"{8 + i % 10:02d}:{(i * 5) % 60:02d}"
            body["estimated_minutes"] = 15 * (1 + i % 8)
    request = urllib.request.Request(base + "/api/todos/", data=json.dumps(body).encode(), method="POST",
                                     headers={"Content-Type": "application/json",
                                              "Authorization": "Bearer " + access})
    urllib.request.urlopen(request).read()
PY
}

# The ids of this bench's processes started by something else (the agent the app starts
# detached): found by this run's own runtime folder in their environment, never by name.
bench_own_pids() {
    for dir in /proc/[0-9]*; do
        pid=${dir#/proc/}
        [ "$pid" = "$$" ] && continue
        if { tr '\0' '\n' <"$dir/environ"; } 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$work/runtime"; then
            printf '%s\n' "$pid"
        fi
    done
}
