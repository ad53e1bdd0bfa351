#!/usr/bin/env bash
# Builds orvel and the reference service, starts the service with demo data on a free
# loopback port, and opens the app against it. Closing the app stops the service.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

# Said before anything is installed or built: without a display there is nothing to open.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: orvel is a desktop app and needs one." >&2
  echo "On a machine without a display, run it under a virtual one:" >&2
  echo "    xvfb-run -a scripts/run.sh" >&2
  exit 1
fi

# Packages go in as root (through sudo when run as a user); the build and the app stay yours.
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target orvel orvel-server

# Outside a desktop session nobody made the private runtime folder that Qt and D-Bus expect.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR="${TMPDIR:-/tmp}/orvel-runtime-$(id -u)"
  mkdir -p "$XDG_RUNTIME_DIR"
  if [ ! -O "$XDG_RUNTIME_DIR" ] || [ -L "$XDG_RUNTIME_DIR" ]; then
    echo "$XDG_RUNTIME_DIR belongs to someone else; set XDG_RUNTIME_DIR to a folder of yours." >&2
    exit 1
  fi
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
fi

data="${XDG_DATA_HOME:-$HOME/.local/share}/orvel/reference-server"
mkdir -p "$data/files"
chmod 700 "$data"
db="$data/orvel.sqlite"

seed=()
if [ ! -f "$db" ]; then
  # The demo password is made once per machine and kept beside the database, readable only by you.
  umask 077
  head -c 12 /dev/urandom | base64 | tr -d '/+=' > "$data/demo-password"
  seed=(--seed-demo)
fi
export ORVEL_DEMO_PASSWORD="$(cat "$data/demo-password" 2>/dev/null || true)"

log="$data/server.log"
out="$(mktemp)"
"$root/build/release/server/orvel-server" --db "$db" --data-dir "$data/files" \
  --listen 127.0.0.1:0 "${seed[@]}" >"$out" 2>>"$log" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$out"' EXIT

base=""
for _ in $(seq 1 100); do
  base="$(sed -n 's/^orvel-server: listening on //p' "$out")"
  [ -n "$base" ] && break
  kill -0 "$server" 2>/dev/null || { echo "The reference service did not start; see $log" >&2; exit 1; }
  sleep 0.1
done
[ -n "$base" ] || { echo "The reference service did not start in time; see $log" >&2; exit 1; }

echo "Reference service: $base (log: $log)"
if [ -n "$ORVEL_DEMO_PASSWORD" ]; then
  echo "Sign in as demo@example.com with the password: $ORVEL_DEMO_PASSWORD"
fi

# Outside a desktop session (a bare X server, xvfb-run) there is no session bus. D-Bus would
# then start one of its own on the display, and a keyring asked for the first time waits on a
# password prompt nobody can see. Point the app at no bus instead: it keeps the sign-in in
# memory for this run (and says so once) and skips desktop notifications.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ ! -S "$XDG_RUNTIME_DIR/bus" ]; then
  export DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/orvel-no-session-bus"
fi

ORVEL_API_BASE="$base" "$root/build/release/src/app/orvel" "$@"
