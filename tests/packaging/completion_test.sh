#!/usr/bin/env bash
# completion_test.sh COMPLETION-FILE CLI: what bash offers after each partial pttprog-cli line.
set -uo pipefail # no -e: compgen finding nothing is no failure
# The ports come from the real program's list, on PATH as installed.
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
ln -s "$2" "$bin/pttprog-cli"
PATH=$bin:$PATH
source "$1"

failures=0
# expect "WORDS..." "OFFERED..." : completes the last word of the line.
expect() {
    read -r -a COMP_WORDS <<<"$1"
    [[ $1 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _pttprog_cli
    local got="${COMPREPLY[*]}"
    if [ "$got" != "$2" ]; then
        echo "after '$1': offered '$got', expected '$2'" >&2
        failures=$((failures + 1))
    fi
}

expect "pttprog-cli " "ports version read write save load verify station fleet --port --dealer --dealer-file --interval --json --trace --version --help"
expect "pttprog-cli ve" "version verify"
expect "pttprog-cli load --b" "--backup"
expect "pttprog-cli load --n" "--no-backup"
expect "pttprog-cli station --l" "--log"
expect "pttprog-cli --dealer-file " ""
expect "pttprog-cli --interval " ""
expect "pttprog-cli re" "read"
expect "pttprog-cli --json read " "main apn gps url boot dealer"
expect "pttprog-cli --dealer 123456 write g" "gps"
expect "pttprog-cli write gps --m" "--mode"
expect "pttprog-cli write gps --mode " "off poc server"
expect "pttprog-cli write gps --mode server --ph" "--phone"
expect "pttprog-cli write gps --phone " ""
expect "pttprog-cli write main --phone " "on off"
expect "pttprog-cli write main --new" "--new-dealer"
expect "pttprog-cli write dealer --n" "--new"
expect "pttprog-cli --port /dev/ttyUSB0 write boot --l" "--line1 --line2"
expect "pttprog-cli save --tr" "--trace"
expect "pttprog-cli --port /nonexistent/x" ""
expect "pttprog-cli fleet " "init create add status export history release"
expect "pttprog-cli fleet status north --se" "--server"
expect "pttprog-cli station --fleet north --se" "--server"
expect "pttprog-cli fleet create f.fleet --p" "--profile --port"
expect "pttprog-cli fleet export f.fleet --o" "--output"
expect "pttprog-cli fleet release f.fleet --row " ""
[ "$failures" -eq 0 ] && echo "completion offers what each line needs"
exit "$failures"
