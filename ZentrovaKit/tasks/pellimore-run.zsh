#!/bin/zsh
# @PRODUCT@'s run wrapper (version @VERSION@)
# Runs one task for launchd: tests the task's conditions, runs its command with retries, and
# writes one run record per try into History/<label> in the support folder (or $ZENTROVA_HISTORY),
# keeping the newest @KEEP@ records of each task.
#
# usage: <wrapper> --label <label> [--name <name>] [--once] [--require-ac] [--require-network]
#            [--require-idle <minutes>] [--between HHMM-HHMM] [--retries <n>] [--retry-delay <seconds>]
#            -- <program> [arguments...]
#
# Exit status: 64 for a bad command line, 73 when the history folder cannot be made or written,
# otherwise the status of the last try that ran (0 when the first try was skipped). Stopped by
# SIGTERM, SIGINT or SIGHUP, it passes the signal on to the command, waits for it a few seconds,
# removes the try's output file and exits with 128 + the signal's number, leaving the record
# without an end. A command that outlives the wait is killed with its process group, the wrapper
# too when it leads that group, as under launchd.
# The tools it asks can be replaced through ZENTROVA_PMSET, ZENTROVA_SCUTIL, ZENTROVA_IOREG,
# ZENTROVA_LAUNCHCTL, and the clock of --between through ZENTROVA_HHMM.

# zsh reads the user's zshenv even for a script: start from plain zsh options, and drop any alias
# or function it defined so that every word below means what it says.
\emulate -LR zsh
\unalias -m '*' 2>/dev/null
\unalias -s -m '*' 2>/dev/null
\unfunction -m '*' 2>/dev/null
setopt extended_glob no_aliases
zmodload zsh/datetime
zmodload zsh/zselect

wrapper_path=$0
wrapper_name=${wrapper_path:t}
base_folder=${wrapper_path:A:h:h}

usage() {
  print -ru2 -- "usage: $wrapper_name --label <label> [--name <name>] [--once] [--require-ac] [--require-network] [--require-idle <minutes>] [--between HHMM-HHMM] [--retries <n>] [--retry-delay <seconds>] -- <program> [arguments...]"
  exit 64
}

# Sets REPLY to the value of $1 when it is ASCII digits only and lies in $2..$3; fails otherwise.
# zsh arithmetic evaluates any text it is given, so nothing reaches it before this test.
number_in() {
  [[ $1 == [0-9]## ]] || return 1
  local digits=${1##0##}
  (( ${#digits} <= 9 )) || return 1
  REPLY=$(( 10#${digits:-0} ))
  (( REPLY >= $2 && REPLY <= $3 ))
}

# Whether $1 holds no control character (U+0000-U+001F, U+007F, U+0080-U+009F): one would break
# the record's header lines. Judged on the bytes, whatever the locale.
has_no_control() {
  local LC_ALL=C
  [[ $1 != *[[:cntrl:]]* ]] || return 1
  local -i i
  for (( i = 1; i < ${#1}; i++ )); do
    if [[ ${1[i]} == $'\xc2' ]]; then
      local next=${1[i+1]}
      (( #next >= 0x80 && #next <= 0x9f )) && return 1
    fi
  done
  return 0
}

# Minutes since midnight of an HHMM text, in REPLY; fails unless it is a time below 24:00.
minutes_of() {
  [[ $1 == [0-2][0-9][0-5][0-9] ]] || return 1
  REPLY=$(( 10#${1[1,2]} * 60 + 10#${1[3,4]} ))
  (( REPLY < 1440 ))
}

label= name= once=0 require_ac=0 require_network=0 retries_text=0 delay_text=60
has_idle=0 idle_text= has_window=0 window=
while (( $# )); do
  case $1 in
    (--label|--name|--require-idle|--between|--retries|--retry-delay)
      (( $# >= 2 )) || usage
      case $1 in
        (--label) label=$2 ;;
        (--name) name=$2 ;;
        (--require-idle) has_idle=1 idle_text=$2 ;;
        (--between) has_window=1 window=$2 ;;
        (--retries) retries_text=$2 ;;
        (--retry-delay) delay_text=$2 ;;
      esac
      shift 2 ;;
    (--once) once=1; shift ;;
    (--require-ac) require_ac=1; shift ;;
    (--require-network) require_network=1; shift ;;
    (--) shift; break ;;
    (*) break ;;
  esac
done

[[ -n $label && $label != */* && $label != .* ]] || usage
has_no_control "$label" || usage
(( $# )) || usage
idle_minutes=0
if (( has_idle )); then
  number_in "$idle_text" 1 1440 || usage
  idle_minutes=$REPLY
fi
number_in "$retries_text" 0 10 || usage
retries=$REPLY
number_in "$delay_text" 0 86400 || usage
delay=$REPLY
window_start=0 window_end=0
if (( has_window )); then
  [[ $window == [0-2][0-9][0-5][0-9]-[0-2][0-9][0-5][0-9] ]] || usage
  minutes_of "${window[1,4]}" || usage
  window_start=$REPLY
  minutes_of "${window[6,9]}" || usage
  window_end=$REPLY
fi
name=${name//$'\n'/ }

pmset=${ZENTROVA_PMSET:-/usr/bin/pmset}
scutil=${ZENTROVA_SCUTIL:-/usr/sbin/scutil}
ioreg=${ZENTROVA_IOREG:-/usr/sbin/ioreg}
launchctl=${ZENTROVA_LAUNCHCTL:-/bin/launchctl}

folder=${ZENTROVA_HISTORY:-$base_folder/History}/$label
mkdir -p -- "$folder" 2>/dev/null || exit 73
# A folder that exists but takes no files would run the command without any record of it.
[[ -d $folder && -w $folder && -x $folder ]] || exit 73

# Sets reason to why the task may not run now, or to nothing when every condition holds.
check_conditions() {
  local out line
  local -a lines fields
  reason=
  if (( require_ac )); then
    out=$(${=pmset} -g ps 2>/dev/null)
    if [[ ${out%%$'\n'*} != *"'AC Power'"* ]]; then
      reason="on battery"
      return
    fi
  fi
  if (( require_network )); then
    # A fixed address of an always-on public service stands for "the internet".
    out=$(${=scutil} -r 1.1.1.1 2>/dev/null)
    if [[ $'\n'$out != *$'\n'Reachable* ]]; then
      reason="no network"
      return
    fi
  fi
  if (( idle_minutes )); then
    out=$(${=ioreg} -c IOHIDSystem -r -d 1 2>/dev/null)
    lines=("${(@f)out}")
    line=${lines[(r)*HIDIdleTime*]}
    fields=(${=line})
    local nanoseconds=${fields[-1]} idle_seconds=0
    # The registry counts nanoseconds; dropping the last nine digits gives whole seconds
    # without ever handing the tool's text to arithmetic.
    if [[ $nanoseconds == [0-9]## ]]; then
      local seconds=${${nanoseconds[1,-10]}##0##}
      if (( ${#seconds} > 12 )); then
        idle_seconds=999999999999
      elif [[ -n $seconds ]]; then
        idle_seconds=$(( 10#$seconds ))
      fi
    fi
    if (( idle_seconds < idle_minutes * 60 )); then
      reason="the Mac was in use (idle $(( idle_seconds / 60 )) of $idle_minutes min)"
      return
    fi
  fi
  if (( has_window )); then
    local clock
    strftime -s clock %H%M $EPOCHSECONDS
    # A replacement clock that is not a time of day is ignored.
    minutes_of "${ZENTROVA_HHMM:-$clock}" || minutes_of "$clock"
    local now=$REPLY
    if (( window_start < window_end )); then
      (( now >= window_start && now < window_end )) && return
    elif (( window_start > window_end )); then
      (( now >= window_start || now < window_end )) && return
    else
      return
    fi
    reason="outside ${window[1,2]}:${window[3,4]}-${window[6,7]}:${window[8,9]}"
  fi
}

write_header() {
  print -r -- "$wrapper_name @VERSION@"
  print -r -- "label=$label"
  print -r -- "name=$name"
  print -r -- "start=$start"
  print -r -- "pid=$$"
  if (( tries > 1 )); then
    print -r -- "attempt=$try"
    print -r -- "attempts=$tries"
  fi
}

# launchd stops a job with SIGTERM. The command runs in the background so that the signal is
# seen at once: it is passed on, the command gets a few seconds to end, its output file goes,
# and the record keeps no end, so the run reads as one that did not finish.
# A command still running after those seconds is ended the way launchd ends a job after its exit
# timeout: SIGKILL to the job's process group, which the wrapper leads when launchd starts it, so
# whatever the command started goes with it, and so does the wrapper. A wrapper that does not
# lead its group (started from a pipeline, say) shares it with its caller: it ends the command
# alone and exits as usual.
command_pid= output_file= finished_file=
stop() {
  local signal=$1 number=$2 running=0
  if [[ -n $command_pid ]]; then
    kill -$signal $command_pid 2>/dev/null
    local -i waited
    running=1
    for (( waited = 0; waited < 50; waited++ )); do
      kill -0 $command_pid 2>/dev/null || { running=0; break }
      zselect -t 10
    done
  fi
  [[ -n $output_file ]] && rm -f -- "$output_file"
  [[ -n $finished_file ]] && rm -f -- "$finished_file"
  if (( running )); then
    # A process group of the wrapper's own number exists only while the wrapper leads it.
    kill -KILL -$$ 2>/dev/null
    kill -KILL $command_pid 2>/dev/null
  fi
  exit $(( 128 + number ))
}
trap 'stop TERM 15' TERM
trap 'stop INT 2' INT
trap 'stop HUP 1' HUP

tries=$(( retries + 1 ))
try=1
code=0
while true; do
  start=$EPOCHSECONDS
  if (( try == 1 )); then
    record=$folder/$start-$$.run
  else
    record=$folder/$start-$$-$try.run
  fi
  check_conditions
  if [[ -n $reason ]]; then
    {
      write_header
      print -r -- "skipped=$reason"
      print -r -- "end=$start"
      print -r -- "--- output ---"
      print -r -- "skipped: $reason"
    } 2>/dev/null >| "$record" || exit 73
    break
  fi
  { write_header } 2>/dev/null >| "$record" || exit 73
  output_file=$folder/.$start-$$-$try.out
  # The command runs as given, as an outside program: never through eval, a builtin or a function.
  # Its own subshell takes back the default response to SIGINT, which a background job ignores.
  ( trap - INT QUIT; exec command -- "$@" ) <&0 >| "$output_file" 2>&1 &
  command_pid=$!
  # wait returns early when a trap runs; the trap ends the wrapper.
  wait $command_pid
  code=$?
  command_pid=
  # The finished record is written beside the running one and then renamed over it, so a reader
  # sees the header alone or the whole record, never an end without its output.
  finished_file=$folder/.$start-$$-$try.done
  if {
    write_header
    print -r -- "end=$EPOCHSECONDS"
    print -r -- "exit=$code"
    print -r -- "--- output ---"
    tail -c 4096 -- "$output_file" 2>/dev/null
  } >| "$finished_file"; then
    mv -f -- "$finished_file" "$record"
  fi
  rm -f -- "$output_file" "$finished_file"
  output_file= finished_file=
  (( code == 0 || try >= tries )) && break
  sleep "$delay" & command_pid=$!
  wait $command_pid
  command_pid=
  (( try++ ))
done

# Newest first by modification time; dot files (the running tries' output) are never matched.
records=("$folder"/*.run(N.om))
if (( ${#records} > @KEEP@ )); then
  rm -f -- "${(@)records[@KEEP@+1,-1]}"
fi

if (( once )); then
  command -- "$launchctl" disable "gui/$UID/$label"
  command -- "$launchctl" bootout "gui/$UID/$label"
fi

exit $code
