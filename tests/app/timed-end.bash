# Sourced by the desktop tests: ends a program and waits for its end under a
# hang guard, noting how long it took. The tests print that time as a figure
# and fail only when the program has not ended by the guard: how quick a quit
# is, bench/budgets measures.

# The hang guard of a quit, in seconds: far above any honest quit, the
# sanitizers' build's on a busy machine too.
end_guard_s=30

# The time in milliseconds.
_now_ms() {
  local t=${EPOCHREALTIME:-}
  if [ -n "$t" ]; then t=${t//[.,]/} && echo $((10#$t / 1000)); else date +%s%3N; fi
}

# end_from PID: the end of the program is timed from now.
end_from() {
  _end_start=$(_now_ms)
}

# await_end PID: polls until the program has ended, at most end_guard_s after
# end_from, and sets end_ms (the time it took) and end_status (its exit
# status, where it is this shell's child). Fails, the program killed, when it
# is still running.
await_end() {
  local pid="$1" marked=""
  while kill -0 "$pid" 2>/dev/null; do
    [ $(($(_now_ms) - _end_start)) -gt $((end_guard_s * 1000)) ] && break
    # A quit asked through the desktop (keys, a menu) is timed from the
    # program's line that it quits (end_mark: a pattern of the file
    # end_mark_file), not from when xdotool began to send it.
    if [ -z "$marked" ] && [ -n "${end_mark:-}" ] && grep -q "$end_mark" "$end_mark_file" 2>/dev/null; then
      marked=1
      _end_start=$(_now_ms)
    fi
    sleep 0.01
  done
  end_ms=$(($(_now_ms) - _end_start))
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    end_status=""
    return 1
  fi
  wait "$pid" 2>/dev/null
  end_status=$?
  return 0
}

# timed_end PID [SIGNAL]: sends the signal (TERM) and awaits the end.
timed_end() {
  end_from "$1"
  kill -"${2:-TERM}" "$1" 2>/dev/null
  await_end "$1"
}
