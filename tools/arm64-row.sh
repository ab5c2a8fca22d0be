#!/usr/bin/env bash
# The ARM64 row: quorvel on Debian 13's arm64 packages, in a chroot that tools/debian-row.sh
# makes and that runs under qemu-user (Debian's qemu-user-static and binfmt-support, set up
# here when missing); on an arm64 Debian 13 machine, natively. Inside: the build with the
# NEON kernels, the C++ tests, the Python tests of ARM64_TESTS and the demo on Debian's Python
# and pygame, then those of VENV_TESTS and the demo in a venv with PyPI's pygame-ce (its
# aarch64 wheel). Under emulation a run is many times slower than the machine: the times it takes
# say nothing of ARM64's speed.
#   tools/arm64-row.sh            the row
#   tools/arm64-row.sh --inside   its tests, in an arm64 checkout with the packages installed
set -euo pipefail
cd "$(dirname "$0")/.."

# The tests that cover what differs on ARM64 (the NEON kernels at every level, the pixel
# formulas, the ported transforms, the particles' drawing, room drawing, the demo's game and
# frames) and fit CI's time under emulation. The rest of the suite (argument parsing, records,
# pickling, leak loops, the fuzzer, the tooling, and the scale cache, whose reference renders
# take minutes under qemu) runs the same portable code as on x86-64 and is left to the other
# rows.
ARM64_TESTS=(
    tests/test_pixels.py tests/test_alpha_blit.py tests/test_transforms.py
    tests/test_particles.py tests/test_particle_render.py tests/test_room_draw.py
    tests/test_backgrounds.py tests/test_demo.py
    # Plays up to 3000 frames of game rules within a 60 s limit, which emulation exceeds.
    --deselect tests/test_demo.py::test_enter_starts_a_new_game_once_the_game_is_over
)

# PyPI's pygame-ce, whose aarch64 wheel bundles its own SDL, and the tests beside it that
# draw through that SDL.
PYGAME_CE=pygame-ce==2.5.9
VENV_TESTS=(tests/test_pixels.py tests/test_transforms.py)

inside() {
    make build
    meson test -C build --print-errorlogs
    make pytest ARGS="${ARM64_TESTS[*]}"
    make demo
    # The same build in a venv of the same Python with pygame-ce (quorvel links no pygame and
    # takes SDL from the pygame it is imported beside).
    local venv=.venv-arm64
    /usr/bin/python3 -m venv --clear "$venv"
    # No byte-compiling at install: under emulation it took most of the install's minutes.
    "$venv/bin/python" -m pip --disable-pip-version-check -q install --no-compile "$PYGAME_CE" \
        -r tools/venv-requirements.txt
    export PYTHONPATH="$PWD/build:$PWD/host" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
    "$venv/bin/python" -c 'import sys, pygame, quorvel
assert getattr(pygame, "IS_CE", False), "the venv imports " + pygame.__file__
print("arm64-row: pygame-ce", pygame.version.ver, "SDL", pygame.get_sdl_version(), "SIMD", quorvel._simd_level())'
    "$venv/bin/python" -m pytest -q -p no:cacheprovider "${VENV_TESTS[@]}"
    "$venv/bin/python" demo/run.py --out out/demo-pygame-ce.png
}

if [ "${1:-}" = --inside ]; then
    inside
    exit
fi

if [ "$(dpkg --print-architecture)" != arm64 ]; then
    if [ ! -x /usr/bin/qemu-aarch64-static ] || ! command -v update-binfmts >/dev/null; then
        echo "installing: qemu-user-static binfmt-support"
        apt-get -o DPkg::Lock::Timeout=300 update -qq
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y -qq \
            --no-install-recommends qemu-user-static binfmt-support >/dev/null
    fi
    # Without a service manager nothing mounts binfmt_misc or registers the handler.
    [ -e /proc/sys/fs/binfmt_misc/status ] ||
        mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
    update-binfmts --enable qemu-aarch64
fi
exec tools/debian-row.sh 13 on arm64 "tools/arm64-row.sh --inside"
