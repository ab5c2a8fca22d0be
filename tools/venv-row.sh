#!/usr/bin/env bash
# A fresh venv of an interpreter (Debian's /usr/bin/python3 unless VENV_PYTHON names another;
# no system site packages, so no Debian pygame) with PyPI's pygame or pygame-ce, quorvel
# installed into it with pip, and then either the whole test suite and the demo
# (out/demo-NAME.png) or the benchmarks run against the installed module.
#   [VENV_PYTHON=python3.X] tools/venv-row.sh pygame|pygame-ce test
#   [VENV_PYTHON=python3.X] tools/venv-row.sh pygame|pygame-ce bench OUT.json
# The venv and the build directory are named for the pygame and the Python version
# (.venv-pygame-ce-py3.11/, build-venv-pygame-ce-py3.11/), so rows of several Pythons coexist.
# The build runs without build isolation: the venv holds the pinned build tools, and the
# module is built against the very pygame it is tested beside. The build directory is kept
# (build-venv-NAME/): quorvel_testhooks, which is never installed, is taken from it, built in
# the same configuration as the installed module.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

pygame="${1:?usage: tools/venv-row.sh pygame|pygame-ce test|bench [OUT]}"
action="${2:-test}"
case "$pygame" in
    pygame | pygame-ce) ;; # pinned in tools/NAME-requirements.txt
    *) echo "venv-row: pygame or pygame-ce expected, not '$pygame'" >&2; exit 2 ;;
esac

base="${VENV_PYTHON:-/usr/bin/python3}"
version="$("$base" -c 'import sys; print("%d.%d" % sys.version_info[:2])')" || {
    echo "venv-row: cannot run the interpreter '$base'" >&2
    exit 1
}
name="$pygame-py$version"
venv="$root/.venv-$name"
build="$root/build-venv-$name"
hooks="$build/hooks"
"$base" -m venv --clear "$venv"
python="$venv/bin/python"
pip() { "$python" -m pip --disable-pip-version-check -q "$@"; }
pip install -r "tools/$pygame-requirements.txt" -r tools/venv-requirements.txt

setup_args=()
[ "${CI:-}" = true ] && setup_args+=(--config-settings=setup-args=-Dwerror=true)
rm -rf "$build"
pip install --no-build-isolation --config-settings=build-dir="$build" "${setup_args[@]}" .
# pip's build compiles every target of the configuration, quorvel_testhooks among them. The
# hooks alone go on the tests' path: the build directory's own quorvel must not shadow the
# installed one.
mkdir -p "$hooks"
cp "$build"/quorvel_testhooks*.so "$hooks/"

export QUORVEL_BUILD="$hooks" PYTHONPATH="$hooks:$root/host"
"$python" - "$pygame" <<'EOF'
import sys, zel6, zelapi, quorvel, pygame
assert quorvel.__file__.startswith(sys.prefix), quorvel.__file__
kind = "pygame-ce" if getattr(pygame, "IS_CE", False) else "pygame"
assert kind == sys.argv[1], f"the venv of {sys.argv[1]} imports {kind}"
sdl = ".".join(map(str, pygame.get_sdl_version()))
print(f"venv-row: quorvel from {quorvel.__file__}, {kind} {pygame.version.ver}, SDL {sdl}")
EOF
case "$action" in
    test)
        "$python" tools/check_stub.py
        "$python" -m pytest -q tests
        "$python" demo/run.py --out "$root/out/demo-$name.png"
        ;;
    bench)
        "$python" bench/run.py --out "${3:?venv-row: bench needs the output file}"
        ;;
    *) echo "venv-row: test or bench expected, not '$action'" >&2; exit 2 ;;
esac
