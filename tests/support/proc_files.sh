# Shell helpers for the tests that start the editor as a process: what it has
# open, read from /proc. Sourced, not run.

# Prints the descriptor (/proc/PID/fd/N) through which PID has FILE open; nothing when none.
open_descriptor() {
    local pid=$1 file=$2 fd
    for fd in /proc/"$pid"/fd/*; do
        if [ "$(readlink "$fd" 2>/dev/null)" = "$file" ]; then
            echo "$fd"
            return
        fi
    done
}

# True when the descriptor (/proc/PID/fd/N) of PID is open for reading and
# writing: O_ACCMODE of its flags is 2, O_RDWR, as "Open ROM..." opens a ROM.
# Prints the flags when it is not.
open_read_write() {
    local pid=$1 fd=$2 flags
    flags=$(awk '/^flags:/ {print $2}' /proc/"$pid"/fdinfo/"${fd##*/}")
    (( (8#$flags & 3) == 2 )) || { echo "$flags"; return 1; }
}
