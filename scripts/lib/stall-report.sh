# Sourced by the window tests: when the program shows no window in time,
# what it was doing then, so that a rare stall on a CI machine can be told
# from a window the test did not recognise. Prints the X server's visible
# windows (name and geometry); for each of the program's threads its name,
# state, processor ticks and the kernel call it waits in; and the main
# thread's system call with the sockets it holds, named by their paths, so
# that a wait on the X server, the session bus or the sound server shows.
stall_report() {
  local pid="$1" id task
  echo "--- visible windows:"
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null || true); do
    printf '%s "%s" %s\n' "$id" "$(xdotool getwindowname "$id" 2>/dev/null)" \
      "$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/^ *Geometry: //p')"
  done
  [[ -d "/proc/$pid" ]] || return 0
  echo "--- the program's threads (name, state, user and system ticks, waiting in):"
  for task in /proc/"$pid"/task/*; do
    # Fields after the parenthesised name: state is the first, utime and
    # stime the 12th and 13th.
    local rest
    rest="$(sed 's/^.*) //' "$task/stat" 2>/dev/null)" || continue
    read -r -a fields <<<"$rest"
    printf '%s %s %s+%s %s\n' "$(cat "$task/comm" 2>/dev/null)" "${fields[0]}" \
      "${fields[11]}" "${fields[12]}" "$(cat "$task/wchan" 2>/dev/null)"
  done
  echo "--- the main thread's system call (number and arguments):"
  cat "/proc/$pid/syscall" 2>/dev/null || true
  echo "--- its open files (sockets with their paths where they have one):"
  local fd target inode path
  for fd in /proc/"$pid"/fd/*; do
    target="$(readlink "$fd" 2>/dev/null)" || continue
    path=""
    if [[ "$target" == socket:* ]]; then
      inode="${target#socket:[}"
      inode="${inode%]}"
      path="$(awk -v inode="$inode" '$7 == inode { print $8 }' /proc/net/unix 2>/dev/null)"
    fi
    printf '%s -> %s %s\n' "${fd##*/}" "$target" "$path"
  done
}
