#!/usr/bin/env bash
# Prints the path of a CPython X.Y interpreter that this machine has: pyenv's, or a pythonX.Y
# on PATH; exits 1 when there is none that runs and reports that version.
#   tools/find-python.sh X.Y
set -euo pipefail
version="${1:?usage: tools/find-python.sh X.Y}"
candidates=()
if command -v pyenv >/dev/null; then
    prefix="$(pyenv prefix "$version" 2>/dev/null)" && candidates+=("$prefix/bin/python$version")
fi
found="$(command -v "python$version" || true)"
[ -z "$found" ] || candidates+=("$found")
for python in ${candidates[@]+"${candidates[@]}"}; do
    reported="$("$python" -c 'import sys; print("%d.%d" % sys.version_info[:2])' 2>/dev/null)" || continue
    if [ "$reported" = "$version" ]; then
        echo "$python"
        exit 0
    fi
done
exit 1
