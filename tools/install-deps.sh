#!/usr/bin/env bash
# Installs the Debian packages quorvel needs to build, test and run; quiet when all are there.
# `--plots` adds what the figures need (matplotlib), which the tests and the demo do not;
# `--test` adds the X server and key sender that the test of `make play` drives a window with.
set -euo pipefail

packages=(
    g++ pkg-config meson ninja-build
    python3-dev python3-pytest python3-numpy python3-pygame python3-mesonpy python3-venv python3-pip
    libsdl2-dev libsdl2-gfx-dev libgtest-dev
)
case "${1:-}" in
    --plots) packages+=(python3-matplotlib) ;;
    --test) packages+=(xvfb xdotool) ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
