#!/bin/sh
# SPDX-FileCopyrightText: 2027 The bitfacts authors
# SPDX-License-Identifier: MIT

# wine.sh make boots a new prefix once more when its first boot fails, as
# one may under load, from a prefix made anew; and fails, leaving no prefix,
# when the second fails too. Its Wine is a stand-in that fails as many
# first boots as it is told.
#
# usage: wine-boot.sh WINE_SH WORK_DIR
set -eu
export LC_ALL=C
wine_sh=$(realpath "$1") work=$2
rm -rf "$work"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
# wine: fails while WORK_DIR/failures counts down, leaving half a prefix;
# then makes the prefix's registry.
cat >"$work/bin/wine" <<'WINE'
#!/bin/sh
mkdir -p "$WINEPREFIX"
left=$(cat "$FAILURES")
if [ "$left" -gt 0 ]; then
    echo $((left - 1)) >"$FAILURES"
    touch "$WINEPREFIX/half-made"
    echo "wine: could not load kernel32.dll, status c0000135" >&2
    exit 1
fi
[ ! -e "$WINEPREFIX/half-made" ] || { echo "booted in a half-made prefix" >&2; exit 1; }
touch "$WINEPREFIX/system.reg"
WINE
printf '#!/bin/sh\nexit 0\n' >"$work/bin/wineserver"
chmod +x "$work/bin/wine" "$work/bin/wineserver"
export PATH="$work/bin:$PATH" WINEPREFIX="$work/prefix" FAILURES="$work/failures"
status=0
while read -r failures outcome; do
    rm -rf "$WINEPREFIX"
    echo "$failures" >"$FAILURES"
    if sh "$wine_sh" make >"$work/out" 2>&1; then made=made; else made=failed; fi
    [ -f "$WINEPREFIX/system.reg" ] || [ ! -e "$WINEPREFIX" ] || made="$made, leaving a prefix"
    [ "$made" = "$outcome" ] || {
        cat "$work/out"
        echo "With $failures failed boots, wine.sh make $made, not $outcome."
        status=1
    }
done <<CASES
0 made
1 made
2 failed
CASES
exit "$status"
