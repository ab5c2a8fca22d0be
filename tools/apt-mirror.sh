#!/usr/bin/env bash
# Prints the URI of the first Debian source of release CODENAME itself (not its security or
# updates archive) in apt's sources under DIR (default /etc/apt), from the one-line lists and
# the deb822 .sources files alike; exits 1 when there is none.
#   tools/apt-mirror.sh CODENAME [DIR]
set -euo pipefail
suite="${1:?usage: tools/apt-mirror.sh CODENAME [DIR]}"
dir="${2:-/etc/apt}"
mirror="$(
    for f in "$dir/sources.list" "$dir"/sources.list.d/*.list "$dir"/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk -v suite="$suite" '
            /^[ \t]*#/ { next }
            /^deb[ \t]/ {
                # deb [option=value ...] URI SUITE COMPONENT...
                for (i = 2; i <= NF && $i ~ /^\[/; i++) while ($i !~ /\]$/) i++
                if ($(i + 1) == suite) { print $i; exit }
                next
            }
            /^Types:/ { binary = 0; for (i = 2; i <= NF; i++) if ($i == "deb") binary = 1 }
            /^URIs:/ { uri = $2 }
            /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) hit = 1 }
            /^[ \t]*$/ { if (binary && hit && uri) { print uri; exit } uri = ""; hit = 0; binary = 0 }
            END { if (binary && hit && uri) print uri }
        ' "$f"
    done | head -n 1
)"
[ -n "$mirror" ] || exit 1
echo "$mirror"
