# Shared by the end-to-end scripts (sourced, after their arguments are parsed): the Wine screen's
# environment, the check counter, and stopping the program under test on exit.
#   needs: $wine_exec, $root, $out; sets: failures, program; defines: check, stop_program, wine_run
e2e_name=$(basename "$0" .sh)
for tool in xdotool import python3; do
  command -v "$tool" >/dev/null || { echo "$e2e_name: $tool is missing" >&2; exit 2; }
done
mkdir -p "$out"
# An eval of nothing would succeed: a screen that could not be made must end the test here.
screen_env=$("$wine_exec" --root "$root" --env) || { echo "$e2e_name: the Wine screen could not be made" >&2; exit 1; }
eval "$screen_env"
[ -n "${DISPLAY:-}" ] || { echo "$e2e_name: wine-exec gave no DISPLAY" >&2; exit 1; }

failures=0
check() {  # check DESCRIPTION CONDITION...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}

program=""
stop_program() {
  [ -n "$program" ] || return 0
  kill "$program" 2>/dev/null || return 0
  # A Wine process may outlive SIGTERM.
  for _ in $(seq 20); do kill -0 "$program" 2>/dev/null || return 0; sleep 0.1; done
  kill -9 "$program" 2>/dev/null || true
}
trap stop_program EXIT

# The Linux process that runs the Windows program EXE started as $program. For a 64-bit program
# that is $program itself; a 32-bit one in the 64-bit prefix is started by Wine's "start.exe
# /exec", which waits for it in a process of its own (and passes on its exit status): then it is
# the process of this prefix whose command line names the program.
program_unix_pid() {  # program_unix_pid EXE
  local name=${1##*/} dir command
  for dir in /proc/[0-9]*; do
    command=$(tr '\0' '\n' 2>/dev/null <"$dir/cmdline" | head -n 1) || continue
    command=${command%"${command##*[![:space:]]}"}  # Wine pads the title it sets with spaces
    command=${command##*[/\\]}                     # a Linux or a Windows path
    [ "${command,,}" = "${name,,}" ] || continue
    tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    echo "${dir#/proc/}"
    return 0
  done
  return 1
}

# A Windows program on the same screen, its output without CRs.
wine_run() { "$wine_exec" --root "$root" -- "$@" 2>/dev/null | tr -d '\r'; }
