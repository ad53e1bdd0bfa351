#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the app need.
# Idempotent: prints nothing and touches nothing when every package is present. Run as a
# normal user, it installs what is missing through sudo; everything else stays with the user.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git lld ccache
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qcoro-qt6-dev qtkeychain-qt6-dev
  libboost-json1.81-dev libcpp-httplib-dev libsqlite3-dev libsodium-dev libical-dev libpwquality-dev cracklib-runtime zlib1g-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-material-design-icons-iconfont fonts-roboto
  xvfb xauth dbus dbus-x11 curl qt6-wayland
  desktop-file-utils appstream libxcb1-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Missing packages, and no sudo to install them with. As root, run:" >&2
    echo "    apt-get install --no-install-recommends ${missing[*]}" >&2
    echo "then run this again as yourself." >&2
    exit 1
  fi
  as_root=(sudo)
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
