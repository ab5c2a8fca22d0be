#!/usr/bin/env bash
# Runs `make test` on Debian RELEASE (12, 13, or testing: forky) with that release's own
# packages: on this machine when it runs that release, otherwise in a chroot made with
# debootstrap from the Debian mirror this machine's apt already uses. The chroot gets a copy of
# the checkout, sets itself up with tools/install-deps.sh as a fresh machine would, and is
# unmounted and removed afterwards, also when a step fails. The demo's late frame comes back as
# out/demo-debianN.png. On testing, the venv row also runs on its newest Python (3.15) with
# pygame-ce, where testing packages that Python.
# With `wheels X.Y ...`, the release builds and checks the wheels of those Pythons instead
# (tools/wheels.sh), which come back into out/wheelhouse/.
# With `on ARCH COMMAND` (ARCH a Debian architecture such as arm64) the chroot is of that
# architecture, run under qemu-user when it is not this machine's (binfmt_misc must hand its
# programs to qemu: tools/arm64-row.sh sets that up), and COMMAND runs in the checkout there
# in place of the tests; it leaves the demo's frame in out/demo.png, which comes back as
# out/demo-debianN-ARCH.png.
#   tools/debian-row.sh 12|13|testing [wheels X.Y ... | on ARCH COMMAND]
set -euo pipefail
cd "$(dirname "$0")/.."

release="${1:?usage: tools/debian-row.sh 12|13|testing [wheels X.Y ... | on ARCH COMMAND]}"
action="${2:-test}"
wheel_versions=""
native_arch="$(dpkg --print-architecture)"
arch="$native_arch"
command=""
venv_python=""
case "$release" in
    12) codename=bookworm ;;
    13) codename=trixie ;;
    testing) codename=forky venv_python=3.15 ;;
    *) echo "debian-row: release 12, 13 or testing expected, not '$release'" >&2; exit 2 ;;
esac
case "$action" in
    test) ;;
    wheels)
        wheel_versions="${*:3}"
        [ -n "$wheel_versions" ] || { echo "debian-row: wheels needs the Python versions" >&2; exit 2; } ;;
    on)
        arch="${3:-}" command="${4:-}"
        [ -n "$arch" ] && [ -n "$command" ] || { echo "debian-row: on needs ARCH and COMMAND" >&2; exit 2; } ;;
    *) echo "debian-row: test, wheels or on expected, not '$action'" >&2; exit 2 ;;
esac

. /etc/os-release
if [ "${ID:-}" = debian ] && [ "${VERSION_CODENAME:-}" = "$codename" ] && [ "$arch" = "$native_arch" ]; then
    [ "$action" = test ] && exec make test
    [ "$action" = on ] && exec bash -c "set -euo pipefail; $command"
    exec tools/wheels.sh --here-only $wheel_versions
fi

mirror="$(tools/apt-mirror.sh "$VERSION_CODENAME")" || {
    echo "debian-row: no Debian source for $VERSION_CODENAME in this machine's apt sources" >&2
    exit 1
}
command -v debootstrap >/dev/null || {
    echo "installing: debootstrap"
    apt-get -o DPkg::Lock::Timeout=300 update -qq
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y -qq \
        --no-install-recommends debootstrap >/dev/null
}

row="debian$release$([ "$arch" = "$native_arch" ] || echo "-$arch")"
root="$(mktemp -d "${TMPDIR:-/var/tmp}/quorvel-$row.XXXXXX")"
chmod 755 "$root"  # apt's download user must reach it
mounts_below() {  # every mount point under the chroot, deepest first
    awk -v prefix="$root/" 'index($2, prefix) == 1 { print $2 }' /proc/mounts | sort -r
}
processes_inside() {  # the ids of the processes whose root is the chroot
    local p
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"
    done
    return 0
}
cleanup() {
    local m i
    # A run stopped half-way leaves its commands running inside: they are ended first, so
    # that nothing writes into the tree while it is unmounted and removed.
    for i in 1 2 3 4 5 6 7 8 9 10; do
        [ -n "$(processes_inside)" ] || break
        kill -KILL $(processes_inside) 2>/dev/null || true
        sleep 0.5
    done
    # Also what debootstrap itself mounted, should it have been stopped half-way.
    for m in $(mounts_below); do
        umount "$m" 2>/dev/null || umount -l "$m"
    done
    # Removed only when nothing is mounted below it any more: a live bind of /dev must never
    # be deleted through.
    if [ -n "$(mounts_below)" ]; then
        echo "debian-row: $root still has mounts; left in place" >&2
    else
        rm -rf "$root" "$root.debootstrap.log"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mount_into() {  # mount_into TARGET MOUNT-ARGS...
    mkdir -p "$root$1"
    mount "${@:2}" "$root$1"
}

# A debootstrap older than the release knows it by the script of unstable, which serves testing.
script=/usr/share/debootstrap/scripts/$codename
[ -e "$script" ] || script=/usr/share/debootstrap/scripts/sid
echo "debian-row: Debian $release ($codename, $arch) from $mirror into $root"
# Another architecture's packages are unpacked here and configured inside, under qemu.
foreign=()
[ "$arch" = "$native_arch" ] || foreign=(--foreign --arch="$arch")
debootstrap "${foreign[@]}" --variant=minbase --include=ca-certificates,git,make "$codename" \
    "$root" "$mirror" "$script" >"$root.debootstrap.log" 2>&1 || { tail -n 30 "$root.debootstrap.log" >&2; exit 1; }
if [ ${#foreign[@]} -gt 0 ]; then
    chroot "$root" /debootstrap/debootstrap --second-stage >>"$root.debootstrap.log" 2>&1 ||
        { tail -n 30 "$root.debootstrap.log" >&2; exit 1; }
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
# A mirror's copy of testing can be past the Valid-Until date of its Release file, which apt
# then refuses; the signatures are still checked.
if [ "$release" = testing ]; then
    echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99valid-until"
fi
# The certificate authorities this machine adds to Debian's, so that pip inside reaches PyPI
# as it does here.
if [ -d /usr/local/share/ca-certificates ]; then
    cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
fi

mount_into /proc -t proc proc
mount_into /sys -t sysfs sysfs
mount_into /dev --bind /dev
mount_into /dev/pts --bind /dev/pts
mount_into /dev/shm -t tmpfs tmpfs

# The checkout as git sees it (tracked and new files, nothing ignored), indexed again inside
# so that the format check's `git ls-files` finds the same files.
mkdir -p "$root/src/quorvel"
git ls-files -z --cached --others --exclude-standard | tar --null -T - -c | tar -x -C "$root/src/quorvel"

# The environment of a login session: SDL over SDL3 looks for a Wayland display in
# XDG_RUNTIME_DIR before it tries X.
mkdir -m 700 -p "$root/run/user/0"
env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 XDG_RUNTIME_DIR=/run/user/0 CI="${CI:-}" \
    WERROR="${WERROR:-true}" ACTION="$action" WHEEL_VERSIONS="$wheel_versions" VENV_PYTHON="$venv_python" COMMAND="$command" \
    chroot "$root" /bin/bash -c '
        set -euo pipefail
        cd /src/quorvel
        update-ca-certificates >/dev/null
        git init -q && git add -A
        tools/install-deps.sh
        packaged() {  # whether the release packages Python $1 with its venv module
            [ -n "$(apt-cache show --no-all-versions "python$1-venv" 2>/dev/null)" ]
        }
        install_python() {  # the headers and venv module of Python $1...
            local v packages=()
            for v; do packages+=("python$v-dev" "python$v-venv"); done
            DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
        }
        if [ "$ACTION" = on ]; then
            eval "$COMMAND"
            exit 0
        fi
        if [ "$ACTION" = wheels ]; then
            install_python $WHEEL_VERSIONS
            tools/wheels.sh --here-only $WHEEL_VERSIONS
            exit 0
        fi
        make test
        make demo
        [ -n "$VENV_PYTHON" ] || exit 0
        if ! packaged "$VENV_PYTHON"; then
            echo "debian-row: SKIPPED the venv row on Python $VENV_PYTHON: this release does not package it"
            exit 0
        fi
        install_python "$VENV_PYTHON"
        make test-venv PYGAME=pygame-ce VENV_PYTHON="/usr/bin/python$VENV_PYTHON"
    '
mkdir -p out
if [ "$action" = wheels ]; then
    mkdir -p out/wheelhouse
    cp "$root"/src/quorvel/out/wheelhouse/*.whl out/wheelhouse/
    cp "$root"/src/quorvel/out/wheel-demo-py*.png out/
    exit 0
fi
cp "$root/src/quorvel/out/demo.png" "out/demo-$row.png"
for picture in "$root"/src/quorvel/out/demo-pygame-ce-py*.png; do
    [ ! -e "$picture" ] || cp "$picture" out/
done
