# Shell helpers for the tests that look at the real editor on an X screen of
# its own: an Xvfb server, and the level canvas of the main window compared
# with the level computed from the ROM. Sourced, not run.

# True when Xvfb, xdotool and xwd are all installed (scripts/setup.sh installs them).
x_tools_present() {
    local tool
    for tool in Xvfb xdotool xwd; do
        command -v "$tool" >/dev/null || return 1
    done
}

# Starts an Xvfb server whose files go to folder $1, exports DISPLAY and sets
# xvfb_pid; false when it did not start within 10 s.
start_xvfb() {
    local folder=$1
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$folder/display" 2>"$folder/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$folder/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    [ -s "$folder/display" ] || return 1
    export DISPLAY=":$(head -n 1 "$folder/display")"
}

# True when the main window's canvas shows level $2 of ROM $1 as just read,
# pixel for pixel, within $5 seconds (the window may still be coming up).
# $3: the e2e_canvas_check program; $4: a folder for the screenshots and the
# comparison's report (check.log).
canvas_shows_level() {
    local shown_rom=$1 shown_level=$2 shown_check=$3 shown_folder=$4 shown_deadline=$((SECONDS + $5))
    local shown_window WINDOW X Y WIDTH HEIGHT SCREEN
    # The window at 1x in its compact layout: a 305-pixel client area below the
    # menu bar, the canvas 8 pixels in from the client area's corner.
    local -r compact_client_height=305 canvas_offset=8
    while ((SECONDS < shown_deadline)); do
        shown_window=$(xdotool search --onlyvisible --name '^Mossgrove v1\.0$' 2>/dev/null | head -n 1)
        if [ -n "$shown_window" ] && eval "$(xdotool getwindowgeometry --shell "$shown_window" 2>/dev/null)" &&
            xwd -root -silent -out "$shown_folder/screen.xwd" 2>/dev/null &&
            "$shown_check" "$shown_rom" "$shown_level" "$shown_folder/screen.xwd" $((X + canvas_offset)) \
                $((Y + HEIGHT - compact_client_height + canvas_offset)) "$shown_folder" >"$shown_folder/check.log" 2>&1; then
            return 0
        fi
        sleep 0.5
    done
    return 1
}
