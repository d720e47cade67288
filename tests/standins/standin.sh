# shellcheck shell=bash
# What all stand-ins share. Sourcing this file records the call as one line of $TRELVON_ROOT/var/log/calls, unless the
# stand-in has set unrecorded.
#
# The first line of $TRELVON_ROOT/var/standins/NAME steers the stand-in NAME:
#   down             it fails as if what it talks to were not there
#   refuse           it refuses every call
#   refuse PATTERN   it refuses the calls whose arguments hold PATTERN (a shell pattern)
#   hold PATTERN     such a call writes its process id to var/standins/NAME.held and waits until that file is gone,
#                    and then does what it would have done
#   linger PATTERN   such a call does what it would have done, and is then held in the same way before it ends
#   slow SECONDS PATTERN   such a call waits that long, and then does what it would have done
#   cut ROWS [STATUS]      kamctl and w3m only: see there

: "${TRELVON_ROOT:?a stand-in runs only in a sandbox}"
name=${0##*/}
arguments=$*

record() {
    local line=$name word
    for word; do
        [[ $word && $word != *' '* ]] || word=\"$word\"
        line+=" $word"
    done
    printf '%s\n' "${line//$'\n'/\\n}" >>"$TRELVON_ROOT/var/log/calls"
}

is_down() { [[ $steering == down ]]; }
refuses() { [[ $steering == refuse && $arguments == *$refused_pattern* ]]; }
# Steered by "cut ROWS [STATUS]": sets cut_rows and cut_status (2 unless given).
cuts() {
    [[ $steering == cut ]] || return 1
    read -r cut_rows cut_status <<<"$refused_pattern"
    cut_status=${cut_status:-2}
}

fail() {
    echo "$name: $*" >&2
    exit 1
}

fail_if_steered() {
    if is_down || refuses; then
        fail refused
    fi
}

# A stand-in that sets unrecorded before it sources this file leaves the call out: a read that tells the peer nothing.
[[ ${unrecorded:-} ]] || record "$@"
steering='' refused_pattern=''
if [[ -f $TRELVON_ROOT/var/standins/$name ]]; then
    read -r steering refused_pattern <"$TRELVON_ROOT/var/standins/$name"
fi
hold_until_released() {
    local held=$TRELVON_ROOT/var/standins/$name.held
    echo $$ >"$held.new" && mv "$held.new" "$held"
    while [[ -e $held ]]; do
        sleep 0.02
    done
}
if [[ $arguments == *$refused_pattern* ]]; then
    case $steering in
    hold) hold_until_released ;;
    linger) trap hold_until_released EXIT ;;
    esac
fi
if [[ $steering == slow ]]; then
    read -r delay slowed_pattern <<<"$refused_pattern"
    [[ $arguments != *$slowed_pattern* ]] || sleep "$delay"
fi
