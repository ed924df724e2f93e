#!/usr/bin/env bash
# Time from the pick key to the pick overlay mapped, on the headless Wayland desktop of desktop.sh
# (the screenshot goes through the desktop portal there). Prints each time and the median, in ms.
#
#   pick-latency.sh TINTWISE_BINARY [RUNS]     (as root)
set -uo pipefail
here=$(dirname "$(readlink -f "$0")")

if [ "${1:-}" != "--measure" ]; then
    [ $# -ge 1 ] || { echo "usage: $0 TINTWISE_BINARY [RUNS]" >&2; exit 2; }
    exec "$here/desktop.sh" "#2A6FB4" "$(readlink -f "$0")" --measure "$(readlink -f "$1")" \
        "${2:-9}"
fi
if [ -n "${TINTWISE_DESKTOP_UNAVAILABLE:-}" ]; then
    echo "no desktop: $TINTWISE_DESKTOP_UNAVAILABLE" >&2
    exit 1
fi
binary=$2
runs=$3
dir=$(mktemp -d)
cp "$binary" "$dir/Tintwise"
printf '<Palettes></Palettes>' >"$dir/palettes.xml"
printf '[Options]\r\nX=0\r\nY=0\r\nHeight=639\r\n' >"$dir/Tintwise.ini"
(cd "$dir" && exec env -u QT_QPA_PLATFORM ./Tintwise </dev/null >"$dir/program.log" 2>&1) &
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Tintwise - ' | head -n 1)
[ -n "$window" ] || { echo "the window did not appear" >&2; cat "$dir/program.log" >&2; exit 1; }
xdotool windowfocus --sync "$window"
# Windows mapped anywhere on the screen, one line each.
stdbuf -oL xev -root -event substructure </dev/null 2>/dev/null | stdbuf -oL grep '^MapNotify' >"$dir/maps" &
sleep 1

now_ns() { date +%s%N; }
times=()
for ((i = 0; i < runs; i++)); do
    before=$(wc -l <"$dir/maps")
    start=$(now_ns)
    xdotool key ctrl+p
    shown=""
    while [ $(( $(now_ns) - start )) -lt 15000000000 ]; do
        if [ "$(wc -l <"$dir/maps")" -gt "$before" ]; then
            shown=$(now_ns)
            break
        fi
        sleep 0.002
    done
    [ -n "$shown" ] || { echo "run $i: no overlay within 15 s" >&2; cat "$dir/program.log" >&2; exit 1; }
    times+=($(( (shown - start) / 1000000 )))
    sleep 0.5
    xdotool key Escape
    sleep 1
done
printf 'pick key to overlay mapped (ms):'
printf ' %s' "${times[@]}"
printf '\nmedian: %s ms\n' "$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")"
