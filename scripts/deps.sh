#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12: Debian packages (when run as
# root and something is missing) and the npm packages of the page and the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ clang lld cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libcurl4-openssl-dev libboost1.81-dev
  nlohmann-json3-dev libssl-dev libsecret-1-dev libgtest-dev libgmock-dev
  xvfb xauth openbox dbus dbus-x11 x11-utils xdotool imagemagick
  gnome-keyring libsecret-tools playerctl python3-dbusmock desktop-file-utils xdg-utils
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  chromium curl
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Run as root, or install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if ! command -v node >/dev/null || ! node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 20 ? 0 : 1)'; then
  echo "Node.js 20 or newer is needed to build the page (found: $(node --version 2>/dev/null || echo none))." >&2
  exit 1
fi

install_npm() {
  local dir=$1
  if [[ ! -d $dir/node_modules ]] || [[ $dir/package-lock.json -nt $dir/node_modules/.package-lock.json ]]; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}
install_npm web
install_npm tests
