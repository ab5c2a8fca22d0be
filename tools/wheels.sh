#!/usr/bin/env bash
# Manylinux wheels of quorvel for CPython 3.11 to 3.15 (or the versions given) on this CPU, in
# out/wheelhouse/. Each is built by pip in a venv of its own Python with the pinned build tools,
# repaired and checked by auditwheel, which tags it with the oldest glibc baseline its symbols
# allow (that of the machine it was built on), then installed into a fresh venv of the same
# Python beside PyPI's pygame-ce, from where the demo plays outside the checkout
# (out/wheel-demo-pyX.Y.png). The wheels carry no SDL: quorvel takes pygame's.
# A version whose Python this machine lacks is built in a Debian testing chroot
# (tools/debian-row.sh testing wheels X.Y ...); with --here-only it must be found here.
#   tools/wheels.sh [--here-only] [X.Y ...]
set -euo pipefail
shopt -s inherit_errexit  # a failed step inside $(...) stops the script too
cd "$(dirname "$0")/.."
root="$PWD"

here_only=false
if [ "${1:-}" = --here-only ]; then
    here_only=true
    shift
fi
versions=("$@")
[ ${#versions[@]} -gt 0 ] || versions=(3.11 3.12 3.13 3.14 3.15)

pip_in() {  # pip_in VENV ARGS...
    "$1/bin/python" -m pip --disable-pip-version-check -q "${@:2}"
}

build_wheel() {  # build_wheel X.Y PYTHON: prints the repaired wheel's path
    local python="$2" tag="py$1" abi="cp${1/./}"
    local venv="$root/.venv-wheel-$tag" dist="$root/out/dist/$tag" build="$root/build-wheel-$tag"
    "$python" -m venv --clear "$venv"
    pip_in "$venv" install -r tools/wheel-requirements.txt >&2
    rm -rf "$dist" "$build" out/wheelhouse/quorvel-*-"$abi"-"$abi"-*.whl
    pip_in "$venv" wheel --no-deps --no-build-isolation -w "$dist" --config-settings=build-dir="$build" \
        --config-settings=setup-args=-Dwerror="${WERROR:-true}" . >&2
    PATH="$venv/bin:$PATH" auditwheel repair -w out/wheelhouse "$dist"/quorvel-*.whl >&2
    local wheel
    wheel="$(ls out/wheelhouse/quorvel-*-"$abi"-"$abi"-manylinux*.whl)"
    "$venv/bin/auditwheel" show "$wheel" >&2
    echo "$root/$wheel"
}

play_from_wheel() {  # play_from_wheel X.Y PYTHON WHEEL
    local tag="py$1" python="$2" wheel="$3"
    local venv="$root/.venv-wheel-$tag-demo"
    "$python" -m venv --clear "$venv"
    pip_in "$venv" install -r tools/pygame-ce-requirements.txt "$wheel"
    # Outside the checkout, with only the host runtime on the path: the installed quorvel plays.
    (
        cd "$root/out"
        export PYTHONPATH="$root/host" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PYGAME_HIDE_SUPPORT_PROMPT=1
        "$venv/bin/python" -c '
import sys, quorvel, pygame
assert quorvel.__file__.startswith(sys.prefix), quorvel.__file__
print(f"wheels: quorvel from {quorvel.__file__}, pygame-ce {pygame.version.ver}")'
        "$venv/bin/python" "$root/demo/run.py" --out "$root/out/wheel-demo-$tag.png"
    )
}

refused_elsewhere() {  # refused_elsewhere WHEEL PYTHON: pip must refuse the wheel on that Python
    local venv="$root/.venv-wheel-refusal" out
    "$2" -m venv --clear "$venv"
    if out="$(pip_in "$venv" install --no-deps "$1" 2>&1)"; then
        echo "wheels: $(basename "$1") installed on $("$2" --version), which it was not built for" >&2
        return 1
    fi
    echo "wheels: $("$2" --version) refuses $(basename "$1"), as it should: $(grep -m1 ERROR <<<"$out")"
}

mkdir -p out/wheelhouse
built=() missing=() pythons=()
for version in "${versions[@]}"; do
    if ! python="$(tools/find-python.sh "$version")"; then
        missing+=("$version")
        continue
    fi
    echo "wheels: CPython $version from $python"
    wheel="$(build_wheel "$version" "$python")"
    play_from_wheel "$version" "$python" "$wheel"
    built+=("$wheel")
    pythons+=("$python")
done

if [ ${#built[@]} -ge 2 ]; then
    refused_elsewhere "${built[0]}" "${pythons[1]}"
fi
if [ ${#missing[@]} -gt 0 ]; then
    if $here_only; then
        echo "wheels: no Python ${missing[*]} on this machine" >&2
        exit 1
    fi
    echo "wheels: no Python ${missing[*]} here; building those in a Debian testing chroot"
    tools/debian-row.sh testing wheels "${missing[@]}"
fi
echo "wheels: in out/wheelhouse:"
ls out/wheelhouse
