# tests/windows/wine_installer_check.sh, sourced by run_wine_tests.sh, which defines $work,
# $WINEPREFIX, fail and wine_run. installer_checks INSTALLER HOLD-ARGUMENT...: what the installer
# must never do to a PC, with pttprog not installed: a system PATH longer than the installer's
# own strings comes back byte for byte after an install and an uninstall; a folder that was on
# PATH before stays on it; a running pttprog-cli.exe stops a silent install and uninstall
# (status 2) with no file changed; an upgrade goes into the folder of the first install, and
# nowhere else. HOLD-ARGUMENTs keep the installed pttprog-cli.exe running until it is killed,
# and it prints a line once it runs.

environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\pttprog'

# status_of NAME COMMAND...: a Windows program's exit status.
status_of() {
    local status=0
    wine_run "$@" || status=$?
    echo "$status"
}

# system_path: the system PATH (Wine names it "PATH") exactly as the registry holds it: its
# type, then its text decoded from the exported UTF-16 bytes. Every stage reads all its input:
# one that stopped early would leave the stage before it writing into a closed pipe, and under
# pipefail the whole check would end there, without a word.
system_path() {
    wine reg export "$environment" "$(winepath -w "$work/environment.reg")" /y >/dev/null 2>&1
    iconv -f UTF-16 -t UTF-8 "$work/environment.reg" | tr -d '\r' |
        awk 'done { next } tolower($0) ~ /^"path"=/ { taking = 1 } taking { print; if (!/\\$/) done = 1 }' \
            >"$work/path.reg"
    local type
    type=$(sed -n '1s/^"[^"]*"=\([^:]*\):.*/\1/p' "$work/path.reg")
    printf '%s\n' "$type"
    sed '1s/^"[^"]*"=[^:]*://' "$work/path.reg" | tr -d '\\ \n' | tr ',' '\n' | sed '/^$/d' |
        tr -d '\n' | xxd -r -p | iconv -f UTF-16LE -t UTF-8 | tr -d '\0'
}
set_system_path() {
    wine reg add "$environment" /v Path /t REG_EXPAND_SZ /d "$1" /f >/dev/null 2>&1
}
expect_path() {
    # Judged by what was read: a stage that stumbled shows as a PATH that differs, named.
    system_path >"$work/path.now" || true
    printf 'hex(2)\n%s' "$1" >"$work/path.expected"
    cmp -s "$work/path.now" "$work/path.expected" || {
        fail "$2"
        cmp "$work/path.expected" "$work/path.now" >&2 || true
    }
}
# uninstall_in_place NAME FOLDER: runs the uninstaller where it is, so that its status is the
# removal's own (run normally it copies itself away and returns at once); it cannot remove itself
# there.
# The folder goes unquoted after "_?=", so by its short name: it may hold a space.
uninstall_in_place() {
    local status
    status=$(status_of "$1" "$2/uninstall.exe" /S "_?=$(wine winepath -s "$(winepath -w "$2")" | tr -d '\r')")
    if [ "$status" -eq 0 ]; then
        rm -f "$2/uninstall.exe"
        rmdir "$2" 2>/dev/null || true
    fi
    echo "$status"
}

installer_checks() {
    local installer=$1
    shift
    local hold=("$@") status holder i long_path
    local program_files="$WINEPREFIX/drive_c/Program Files/pttprog" tools="$WINEPREFIX/drive_c/Tools"
    # Wine's own entries, then as many tools as a busy PC has, an empty entry, and a final ";".
    long_path='%SystemRoot%\system32;%SystemRoot%;%SystemRoot%\system32\wbem'
    for i in $(seq 1 60); do long_path+=";C:\\Tools\\tool-$i\\bin"; done
    long_path+=';;C:\Program Files\Common Files\Some Vendor Tool Suite\bin;'
    [ ${#long_path} -gt 1100 ] || fail "the test's PATH is too short: ${#long_path} characters"
    set_system_path "$long_path"
    expect_path "$long_path" "the test's PATH did not reach the registry whole"

    echo "-- a long PATH, kept whole"
    [ "$(status_of install "$installer" /S)" -eq 0 ] || fail "the silent install under a long PATH"
    expect_path "${long_path}C:\\Program Files\\pttprog" "the install did not append its folder alone to the long PATH"

    echo "-- a running pttprog-cli.exe stops the install and the uninstall"
    echo "the earlier pttprog.exe" >"$program_files/pttprog.exe"
    cp "$program_files/pttprog.exe" "$work/earlier.exe"
    wine "$program_files/pttprog-cli.exe" "${hold[@]}" >"$work/holder.out" 2>&1 </dev/null &
    holder=$!
    timeout 60 bash -c "until [ -s '$work/holder.out' ]; do sleep 0.2; done" || fail "the installed pttprog-cli.exe did not start"
    status=$(status_of held_install "$installer" /S)
    [ "$status" -eq 2 ] || fail "the install over a running pttprog-cli.exe ended with $status, not 2"
    cmp -s "$program_files/pttprog.exe" "$work/earlier.exe" || fail "the refused install replaced pttprog.exe"
    status=$(uninstall_in_place held_uninstall "$program_files")
    [ "$status" -eq 2 ] || fail "the uninstall of a running pttprog-cli.exe ended with $status, not 2"
    for file in pttprog.exe pttprog-cli.exe uninstall.exe; do
        [ -e "$program_files/$file" ] || fail "the refused uninstall removed $file"
    done
    wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "the refused uninstall left no entry in the list of programs"
    expect_path "${long_path}C:\\Program Files\\pttprog" "the refused uninstall changed PATH"
    kill "$holder" 2>/dev/null || true
    wait "$holder" 2>/dev/null || true

    echo "-- the uninstall gives the long PATH back byte for byte"
    [ "$(status_of install "$installer" /S)" -eq 0 ] || fail "the install once pttprog-cli.exe was closed"
    cmp -s "$program_files/pttprog.exe" "$work/earlier.exe" && fail "the install left the earlier pttprog.exe"
    [ "$(uninstall_in_place uninstall "$program_files")" -eq 0 ] || fail "the uninstall"
    expect_path "$long_path" "the uninstall did not give PATH back as it was"

    echo "-- a folder already on PATH, and an upgrade"
    mkdir -p "$tools"
    echo "another program's file" >"$tools/other.txt"
    set_system_path "${long_path}C:\\Tools;"
    [ "$(status_of tools_install "$installer" /S '/D=C:\Tools')" -eq 0 ] || fail "the install into C:\\Tools"
    expect_path "${long_path}C:\\Tools;" "the install into a folder on PATH changed PATH"
    [ "$(status_of upgrade "$installer" /S)" -eq 0 ] || fail "the upgrade"
    [ -e "$tools/pttprog.exe" ] || fail "the upgrade left C:\\Tools"
    [ ! -e "$program_files" ] || fail "the upgrade went into Program Files beside C:\\Tools"
    status=$(status_of elsewhere "$installer" /S '/D=C:\Elsewhere')
    [ "$status" -ne 0 ] || fail "an upgrade into another folder was not refused"
    [ ! -e "$WINEPREFIX/drive_c/Elsewhere" ] || fail "an upgrade into another folder made a second installation"
    [ "$(uninstall_in_place tools_uninstall "$tools")" -eq 0 ] || fail "the uninstall from C:\\Tools"
    expect_path "${long_path}C:\\Tools;" "the uninstall took out a PATH entry it had not added"
    [ -e "$tools/other.txt" ] || fail "the uninstall removed another program's file"
    [ ! -e "$tools/pttprog.exe" ] || fail "the uninstall left pttprog.exe in C:\\Tools"
    set_system_path "$long_path"
}
