#!/usr/bin/env bash
# documentation_test.sh CLI MAN-PAGE COMPLETION-FILE: the commands, options and exit statuses
# that `pttprog-cli --help` gives are those of the manual page, and the commands and options
# are those the bash completion offers.
set -uo pipefail
cli=$1 man=$2 completion=$3
help=$("$cli" --help) || { echo "--help failed" >&2; exit 1; }
# The manual page as text: "\-" is a hyphen, font changes are dropped.
man_text=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' "$man")

section() { # the lines of --help's section $1, up to the next unindented line
    awk -v head="$1" '$0 == head { on = 1; next } on && /^[^ ]/ { on = 0 } on' <<<"$help"
}
options_in() { grep -oE -- '--[a-z][a-z0-9-]*' | sort -u; }

help_commands=$(section "Commands:" | grep -oE '^  [a-z]+' | tr -d ' ' | sort -u)
help_options=$( (options_in <<<"$help"; grep -q -- '-h, --help' <<<"$help" && echo -h) | sort -u)
help_statuses=$(section "Exit status:" | grep -oE '^  [0-9]+' | tr -d ' ' | sort -u)

# A command heads its paragraph: the line after .TP or .TQ.
man_commands=$(awk '/^\.SH COMMANDS/ { on = 1; next } /^\.SH/ { on = 0 }
                    on && head && /^\.B[IR]? / { print $2 } { head = /^\.T[PQ]$/ }' \
    <<<"$man_text" | tr -d '"' | sort -u)
man_options=$( (options_in <<<"$man_text"; grep -q '^\.BR -h' <<<"$man_text" && echo -h) | sort -u)
man_statuses=$(awk '/^\.SH EXIT STATUS/ { on = 1; next } /^\.SH/ { on = 0 } on && /^\.B [0-9]+$/ { print $2 }' \
    <<<"$man_text" | sort -u)

# The completion: the words it offers first, and every option it knows anywhere.
source "$completion"
COMP_WORDS=(pttprog-cli "") COMP_CWORD=1 COMPREPLY=()
_pttprog_cli
completion_commands=$(printf '%s\n' "${COMPREPLY[@]}" | grep -v '^-' | sort -u)
completion_options=$( (options_in <"$completion"; printf '%s\n' "${COMPREPLY[@]}" | grep '^-') | sort -u)

failures=0
same() { # same WHAT EXPECTED GOT
    if [ "$2" != "$3" ]; then
        echo "$1 differ from --help:" >&2
        diff <(echo "$2") <(echo "$3") >&2
        failures=$((failures + 1))
    fi
}
[ -n "$help_commands" ] && [ -n "$help_options" ] && [ -n "$help_statuses" ] || {
    echo "--help has no commands, options or exit statuses" >&2
    exit 1
}
same "the manual page's commands" "$help_commands" "$man_commands"
same "the manual page's options" "$help_options" "$man_options"
same "the manual page's exit statuses" "$help_statuses" "$man_statuses"
same "the completion's commands" "$help_commands" "$completion_commands"
same "the completion's options" "$(grep -v '^-h$' <<<"$help_options")" "$(grep -v '^-h$' <<<"$completion_options")"
for variable in PTTPROG_DEALER XDG_DATA_HOME; do
    grep -q "$variable" <<<"$help" && grep -q "^\.B $variable" <<<"$man_text" ||
        { echo "$variable is not in both --help and the manual page" >&2; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] && echo "--help, the manual page and the completion agree"
exit "$failures"
