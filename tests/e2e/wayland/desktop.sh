#!/usr/bin/env bash
# Runs a command inside a private headless Wayland desktop, with Xwayland, a session bus, PipeWire and the
# desktop portals:
#
#   desktop.sh BACKGROUND COMMAND [ARGS...]     (as root) sway, a background of one colour ("#RRGGBB"),
#                                               the wlroots and GTK portal back ends
#   desktop.sh gnome COMMAND [ARGS...]          (as root) mutter with two 1280 x 800 monitors side by side,
#                                               WirePlumber, the GNOME portal back end and the
#                                               accessibility bus that answers its dialogs
#
# The desktop lives in its own mount, network and PID namespaces with its own /tmp: Xwayland takes the
# lowest free display and sway always names its socket wayland-1, and other X servers on this machine
# must not meet either. Everything runs as the user tintwise-e2e (sway refuses root). When the command
# ends, the namespace's first process ends and the kernel ends every process left in it.
#
# The command sees WAYLAND_DISPLAY, DISPLAY, DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR (and XAUTHORITY
# under mutter). Under sway, when the compositor cannot start at all it still runs, with
# TINTWISE_DESKTOP_UNAVAILABLE saying why; under mutter that fails the run, with the logs.
# Exit status: the command's.
set -uo pipefail
user=tintwise-e2e
script=$(readlink -f "$0")

case "${1:-}" in
--inside)
    # Namespace's first process, still root: a private /tmp, then the rest as the user.
    shift
    # The command, its helpers and the program may lie where the user cannot reach them (a home folder),
    # or under the /tmp about to be hidden: the user runs copies from a stage of this namespace's own.
    stage=/mnt
    mount -t tmpfs -o mode=755,size=1g tmpfs "$stage" || exit 1
    background=$1
    command=$2
    shift 2
    install -m 755 "$script" "$stage/desktop.sh"
    install -m 755 "$command" "$stage/"
    for helper in "$(dirname "$command")"/tintwise_*; do
        [ -f "$helper" ] && [ -x "$helper" ] && install -m 755 "$helper" "$stage/"
    done
    if [ -n "${TINTWISE_BINARY_DIR:-}" ] && [ -f "$TINTWISE_BINARY_DIR/Tintwise" ]; then
        install -D -m 755 "$TINTWISE_BINARY_DIR/Tintwise" "$stage/program/Tintwise"
        export TINTWISE_BINARY_DIR="$stage/program"
    fi
    mount -t tmpfs -o mode=1777,size=512m tmpfs /tmp || exit 1
    ip link set lo up 2>/dev/null
    install -d -m 1777 /tmp/.X11-unix
    install -d -m 700 -o "$user" -g "$user" /tmp/run /tmp/home
    install -d -m 755 -o "$user" -g "$user" /tmp/logs
    setpriv --reuid="$user" --regid="$user" --clear-groups --inh-caps=-all "$stage/desktop.sh" --user \
        "$background" "$stage/$(basename "$command")" "$@"
    exit $?
    ;;
--user)
    shift
    ;;
*)
    if [ $# -lt 2 ]; then
        echo "usage: $0 BACKGROUND COMMAND [ARGS...]" >&2
        exit 2
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "desktop.sh: must run as root (a private namespace, then the user $user)" >&2
        exit 1
    fi
    if ! id -u "$user" >/dev/null 2>&1; then
        echo "desktop.sh: the user $user does not exist: run scripts/setup" >&2
        exit 1
    fi
    # unshare ignores TERM and INT while it waits; killed, it takes the namespace with it (--kill-child),
    # and it is killed when this script ends in any way (--pdeathsig).
    setpriv --pdeathsig KILL unshare --mount --net --pid --fork --kill-child --mount-proc --propagation private \
        "$script" --inside "$@" &
    child=$!
    trap 'kill -KILL "$child" 2>/dev/null' TERM INT HUP
    while :; do
        wait "$child"
        status=$?
        kill -0 "$child" 2>/dev/null || exit "$status"
    done
    ;;
esac

background=$1
export TINTWISE_DESKTOP_BACKGROUND=$background
shift

export HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/run XDG_CONFIG_HOME=/tmp/home/.config
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
}
trap cleanup EXIT

# Waits up to $1 tenths of a second for the command in the remaining arguments to succeed.
wait_for() {
    local tenths=$1
    shift
    for ((i = 0; i < tenths; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
show_logs() {
    for f in "$logs"/*.log; do
        echo "---- $f (last lines)"
        tail -n 25 "$f"
    done
}
has_name() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1" | grep -q true
}
fail() {
    echo "desktop.sh: $1" >&2
    show_logs
    exit 1
}
logs=/tmp/logs
# The caller's folder, where the user may enter it; else the private /tmp.
start_dir=$PWD

# The session bus (the portals and the accessibility bus are started by it when first asked for) and
# PipeWire, on this desktop's runtime folder.
start_session_services() {
    dbus-daemon --session --address="unix:path=$XDG_RUNTIME_DIR/bus" --nofork --nopidfile --nosyslog \
        </dev/null >"$logs/dbus.log" 2>&1 &
    pids+=($!)
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
    wait_for 100 test -S "$XDG_RUNTIME_DIR/bus" || fail "the session bus did not start"
    pipewire </dev/null >"$logs/pipewire.log" 2>&1 &
    pids+=($!)
    wait_for 100 test -S "$XDG_RUNTIME_DIR/pipewire-0" || fail "PipeWire did not start"
}
# Runs the command in the caller's folder and ends with its status, with the logs when it failed.
run_command() {
    cd "$start_dir" 2>/dev/null || cd /tmp || exit 1
    "$@"
    local status=$?
    [ "$status" -ne 0 ] && show_logs
    exit "$status"
}

if [ "$background" = gnome ]; then
    export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland XDG_SESSION_DESKTOP=gnome
    unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
    cd "$HOME" || exit 1
    start_session_services
    wireplumber </dev/null >"$logs/wireplumber.log" 2>&1 &
    pids+=($!)
    mutter --headless --wayland --virtual-monitor 1280x800 --virtual-monitor 1280x800 \
        </dev/null >"$logs/mutter.log" 2>&1 &
    pids+=($!)
    wait_for 200 test -S "$XDG_RUNTIME_DIR/wayland-0" || fail "mutter did not start"
    wait_for 100 test -S /tmp/.X11-unix/X0 || fail "mutter made no Xwayland socket"
    wait_for 100 has_name org.gnome.Mutter.ScreenCast || fail "mutter offers no screen cast"
    export WAYLAND_DISPLAY=wayland-0 DISPLAY=:0
    XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1)
    export XAUTHORITY
    wait_for 100 xdpyinfo || fail "Xwayland does not answer"
    run_command "$@"
fi

export XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland XDG_SESSION_DESKTOP=sway
export WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1
# Every cursor is a transparent pixel: the compositor draws its cursor into every capture.
export XCURSOR_PATH=/tmp/home/.icons XCURSOR_THEME=empty XCURSOR_SIZE=24
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS SWAYSOCK
cd "$HOME" || exit 1

u32() {
    local v=$1
    # shellcheck disable=SC2059
    printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((v & 255)) $((v >> 8 & 255)) $((v >> 16 & 255)) \
        $((v >> 24 & 255)))"
}
cursors=$HOME/.icons/empty/cursors
mkdir -p "$cursors"
{
    # Xcursor file: header, one table entry, one 1 x 1 image chunk whose pixel is transparent.
    printf 'Xcur'
    u32 16; u32 0x10000; u32 1
    u32 0xfffd0002; u32 24; u32 28
    u32 36; u32 0xfffd0002; u32 24; u32 1
    u32 1; u32 1; u32 0; u32 0; u32 50; u32 0
} >"$cursors/left_ptr"
for name in default arrow top_left_arrow crosshair cross tcross xterm text hand1 hand2 pointer watch \
    left_ptr_watch wait progress fleur move grabbing all-scroll X_cursor not-allowed; do
    ln -sf left_ptr "$cursors/$name"
done

mkdir -p "$XDG_CONFIG_HOME"
cat >"$HOME/sway.conf" <<'EOF'
output HEADLESS-1 mode 1280x800 position 0 0
seat seat0 xcursor_theme empty 24
xwayland enable
focus_follows_mouse no
default_border none
default_floating_border none
for_window [shell="xwayland"] floating enable
for_window [title="^tintwise-e2e-block$"] move position 1000 100
EOF


# Background services get files for their output: one that inherits a pipe keeps it open for ever.
sway -c "$HOME/sway.conf" </dev/null >"$logs/sway.log" 2>&1 &
pids+=($!)
sway_pid=$!
if ! wait_for 200 test -S "$XDG_RUNTIME_DIR/wayland-1" || ! kill -0 "$sway_pid" 2>/dev/null; then
    # Its last words say why (earlier errors about missing GPU devices are harmless).
    why=$(tail -n 2 "$logs/sway.log" | tr '\n' ' ')
    reason="sway did not start: ${why:-no message}"
    show_logs
    cd "$start_dir" 2>/dev/null || cd /tmp || exit 1
    TINTWISE_DESKTOP_UNAVAILABLE=${reason:0:400} "$@"
    exit $?
fi
export WAYLAND_DISPLAY=wayland-1 DISPLAY=:0
export SWAYSOCK
SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -n 1)

wait_for 100 test -S /tmp/.X11-unix/X0 || fail "sway made no Xwayland socket"

swaybg -c "$background" </dev/null >"$logs/swaybg.log" 2>&1 &
pids+=($!)

start_session_services

/usr/libexec/xdg-desktop-portal-wlr </dev/null >"$logs/portal-wlr.log" 2>&1 &
pids+=($!)
/usr/libexec/xdg-desktop-portal-gtk </dev/null >"$logs/portal-gtk.log" 2>&1 &
pids+=($!)
wait_for 100 has_name org.freedesktop.impl.portal.desktop.wlr || fail "the wlroots portal did not start"
wait_for 100 has_name org.freedesktop.impl.portal.desktop.gtk || fail "the GTK portal did not start"
/usr/libexec/xdg-desktop-portal </dev/null >"$logs/portal.log" 2>&1 &
pids+=($!)
wait_for 100 has_name org.freedesktop.portal.Desktop || fail "the desktop portal did not start"

run_command "$@"
