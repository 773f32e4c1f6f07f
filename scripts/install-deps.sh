#!/usr/bin/env bash
# Installs what building and testing need: Debian packages, then the npm
# packages pinned by the committed lock files.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
  libbrotli-dev nlohmann-json3-dev libicu-dev libgtest-dev librsvg2-bin
  fonts-noto-color-emoji
)
# A machine may bring its own Node.js; Debian's npm would conflict with it.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
if [ "${1:-}" = "--tests" ]; then
  packages+=(clang libfuzzer-14-dev webkit2gtk-driver xvfb xauth openbox xdotool x11-utils imagemagick xclip)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing Debian packages: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

npm_install() {
  local dir=$1 stamp="$1/node_modules/.lumvale-lock"
  if [ -f "$stamp" ] && cmp -s "$dir/package-lock.json" "$stamp"; then return; fi
  (cd "$dir" && npm ci --ignore-scripts --no-audit --no-fund)
  cp "$dir/package-lock.json" "$stamp"
}
npm_install "$top/third_party/duckdb"
npm_install "$top/ui"
