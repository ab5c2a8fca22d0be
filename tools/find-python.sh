#!/usr/bin/env bash
# Prints the path of a CPython X.Y interpreter that this machine has: the system's
# /usr/bin/pythonX.Y, pyenv's, or a pythonX.Y on PATH, in that order; exits 1 when none of them
# runs and reports that version.
#   tools/find-python.sh X.Y
set -euo pipefail
version="${1:?usage: tools/find-python.sh X.Y}"
candidates=("/usr/bin/python$version")
if command -v pyenv >/dev/null; then
    prefix="$(pyenv prefix "$version" 2>/dev/null)" && candidates+=("$prefix/bin/python$version")
fi
found="$(command -v "python$version" || true)"
[ -z "$found" ] || candidates+=("$found")
for python in "${candidates[@]}"; do
    [ -x "$python" ] || continue
    reported="$("$python" -c 'import sys; print("%d.%d" % sys.version_info[:2])' 2>/dev/null)" || continue
    if [ "$reported" = "$version" ]; then
        echo "$python"
        exit 0
    fi
done
exit 1
