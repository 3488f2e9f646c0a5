#!/usr/bin/env bash
# tests/windows/run_wine_tests.sh WINDOWS-BUILD LINUX-BUILD [INSTALLER]
# The Windows programs and tests under Wine, against the simulated radio (the Linux
# pttprog-sim) on pseudo-terminals mapped as COM ports: COM5 answers, COM6 and COM7 drop the
# line after the first command (one for the serial test, one for the command line), COM9 is
# not there; COM10 and COM11 (slow) are the station window's; COM14 and COM15 a station's on a
# fleet server shared with a Linux station (wine_fleet_server_check.sh). With INSTALLER, it is
# installed silently, the installed pttprog-cli.exe reads the radio, the installed pttprog.exe shows a 读取
# under Xvfb, each Start-menu entry opens its window, and the uninstaller removes it all; then
# wine_installer_check.sh. Any failure ends the run with status 1.
#
# Only our own pseudo-terminals are mapped. Wine itself maps the machine's /dev/ttyS* as COM1
# and up when it starts; nothing here opens those.
set -euo pipefail
windows=$(cd "$1" && pwd)
linux=$(cd "$2" && pwd)
installer=${3:+$(cd "$(dirname "$3")" && pwd)/$(basename "$3")}
sim=$linux/bin/pttprog-sim
linux_cli=$linux/bin/pttprog-cli

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64
# No prompts to install Wine's Mono and Gecko: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The checks read the programs' Chinese texts, as a dealer's Windows shows them, whatever this
# machine's locale; the languages step checks the choice the programs make themselves.
export PTTPROG_LANG=zh
. "$(dirname "$0")/wine_fleet_server_check.sh"
pids=()
failures=0
cleanup() {
    fleet_server_stop
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

started=$SECONDS
step() { echo "-- $* ($((SECONDS - started)) s)"; }
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# wine_run NAME COMMAND...: runs a Windows program, its output in $work/NAME.out.
wine_run() {
    local name=$1
    shift
    local status=0
    timeout 300 wine "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null || status=$?
    return $status
}

step "a fresh Wine prefix"
wineboot -i >/dev/null 2>&1
for port in 5 6 7 8 10 11 14 15; do
    wine reg add 'HKLM\Software\Wine\Ports' /v "COM$port" /d "$work/radio$port" /f >/dev/null 2>&1
done
# restart_wine: a new server for what follows. It lives until the next restart; its own
# messages (it reports a pseudo-terminal's hang-up with a dump of its objects) go to a file.
restart_wine() {
    wineserver -k 2>/dev/null || true
    wineserver -w
    wineserver -p >>"$work/wineserver.log" 2>&1
}
# The registry's ports are mapped (and listed in SERIALCOMM) when the server starts again.
restart_wine

# start_radio PORT SIM-OPTIONS...: the simulated radio on $work/radioPORT, mapped as COMPORT.
start_radio() {
    local port=$1
    shift
    "$sim" --link "$work/radio$port" --log "$@" >/dev/null 2>"$work/radio$port.log" &
    pids+=($!)
    timeout 10 bash -c "until [ -e '$work/radio$port' ]; do sleep 0.05; done"
}
start_radio 5
start_radio 6 --hangup-after 5
start_radio 7 --hangup-after 5
start_radio 8 # for the installed programs: a new radio
start_radio 10
start_radio 11 --split
export PTTPROG_TEST_PORT=COM5 PTTPROG_TEST_HANGUP_PORT=COM6 PTTPROG_TEST_MISSING_PORT=COM9

step "test programs"
for test in serial/serial_platform serial/serial_port_fake serial/serial_ports protocol/tst_codecs \
    windows/tst_com_port windows/tst_sqlite windows/tst_xlsx; do
    name=$(basename "$test")
    # In English, as these tests run on Linux.
    if PTTPROG_LANG=en wine_run "$name" "$windows/tests/$test.exe" -o "$work/$name.txt,txt"; then
        echo "PASS $name: $(grep '^Totals' "$work/$name.txt" | tr -d '\r')"
    else
        fail "$name"
        tr -d '\r' <"$work/$name.txt" | grep -v '^PASS' >&2 || true
    fi
done

step "the station window with its pttprog-cli.exe, on a virtual X display"
# A window run needs a server of its own whose first program runs on the display, or no window
# can be made: winepath, itself a Wine program, runs before it. (WINEPATH is no way to pass the
# folder either: Wine's explorer then fails to start.)
cli_folder=$(winepath -w "$windows")
restart_wine
if PTTPROG_TEST_CLI_DIR=$cli_folder PTTPROG_TEST_STATION_PORT=COM10 PTTPROG_TEST_SLOW_PORT=COM11 \
    timeout 600 xvfb-run -a -s "-screen 0 1280x1024x24" wine "$windows/tests/windows/tst_station_window_com.exe" \
    -o "$work/station_window.txt,txt" >"$work/station_window.out" 2>&1 </dev/null; then
    echo "PASS tst_station_window_com: $(grep '^Totals' "$work/station_window.txt" | tr -d '\r')"
else
    fail "tst_station_window_com"
    tr -d '\r' <"$work/station_window.txt" | grep -v '^PASS' >&2 || true
    tail -n 20 "$work/station_window.out" >&2
fi
restart_wine

step "figures: read main on Linux and under Wine, against the same radio"
"$linux/bench/port/bench_read_main" "$work/radio5" 5 | tail -n 1 | sed 's/^/Linux: /'
wine_run bench "$windows/bench/port/bench_read_main.exe" COM5 5 || fail "the benchmark under Wine"
tr -d '\r' <"$work/bench.out" | tail -n 1 | sed 's/^/Wine:  /'

# cli_check NAME EXPECTED-STATUS CLI-ARGUMENTS...: the Windows command line, with its exit status.
cli=$windows/pttprog-cli.exe
cli_check() {
    local name=$1 expected=$2
    shift 2
    local status=0
    wine_run "$name" "$cli" "$@" || status=$?
    if [ "$status" -ne "$expected" ]; then
        fail "pttprog-cli $* ended with $status, not $expected"
        cat "$work/$name.out" "$work/$name.err" >&2
        return 1
    fi
}

step "the command line"
cli_check ports 0 ports && grep -q '^COM5' "$work/ports.out" || fail "ports does not list COM5"
cli_check version 0 --port COM5 version
cli_check write_main 0 --port COM5 write main --ip 10.1.2.3 --account 写码测试 --password 1234 --phone on
cli_check read_main 0 --port COM5 --json read main
# The same radio read by the Linux command line gives the same values.
"$linux_cli" --port "$work/radio5" --json read main >"$work/linux_main.json"
cmp -s "$work/read_main.out" "$work/linux_main.json" || fail "read main differs from Linux's"
grep -q '写码测试' "$work/read_main.out" || fail "write main did not reach the radio"
# Every block written, each confirmed by reading it back; then all of them read into a profile,
# written again in one login, and compared.
cli_check write_apn 0 --port COM5 write apn --name cmnet --password 对讲
cli_check write_url 0 --port COM5 write url http://ptt.example.com:8080/
cli_check write_boot 0 --port COM5 write boot --line1 欢迎 --line2 写码
cli_check write_gps 0 --port COM5 write gps --mode poc
cli_check write_dealer 0 --port COM5 write dealer --new 123456
cli_check read_dealer 0 --port COM5 --dealer 123456 read dealer
grep -q 123456 "$work/read_dealer.out" || fail "the new dealer password was not stored"
# A name in Chinese, with a space: file names go to the system as UTF-16.
profile="$work/写码 配置.json"
cli_check save 0 --port COM5 --dealer 123456 save "$(winepath -w "$profile")"
cli_check load 0 --port COM5 --dealer 123456 load --no-backup "$(winepath -w "$profile")"
cli_check verify 0 --port COM5 --dealer 123456 verify "$(winepath -w "$profile")"
# The station runs its children on Windows too: the radio on COM5 already holds the profile.
PTTPROG_LANG=en wine "$cli" --port COM5 --dealer 123456 station "$(winepath -w "$profile")" --no-backup \
    >"$work/station.out" 2>"$work/station.err" </dev/null &
station=$!
timeout 60 bash -c "until grep -qs 'already holds the profile' '$work/station.out'; do sleep 0.2; done" ||
    fail "the station did not verify the radio on COM5"
kill "$station" 2>/dev/null || true
wait "$station" 2>/dev/null || true
# A fleet made from a workbook list, and its delivery list written as a workbook, all in a
# folder whose name is Chinese with a space (the fleet file's name reaches its engine as UTF-8).
lists=$(cd "$(dirname "$0")/../cli/data/lists" && pwd)
sheets="$work/名单 表"
mkdir -p "$sheets"
cp "$lists/calc-good.xlsx" "$sheets/名单.xlsx"
printf '%s\n' '{"format": "pttprog-profile", "version": 1, "blocks": {"main": {"ip": "10.1.2.3", "account": "a", "password": "p", "phone": "on"}, "gps": {"mode": "server", "address": "gps.example.com", "serverPort": "7000", "phone": "1", "terminalId": "T0"}}}' \
    >"$sheets/fleet.json"
cli_check fleet_xlsx 0 --json fleet create "$(winepath -w "$sheets/车队.fleet")" \
    --list "$(winepath -w "$sheets/名单.xlsx")" --profile "$(winepath -w "$sheets/fleet.json")" &&
    grep -q '"rows":3' "$work/fleet_xlsx.out" || fail "fleet create did not read the workbook's 3 rows"
cli_check export_xlsx 0 fleet export "$(winepath -w "$sheets/车队.fleet")" -o "$(winepath -w "$sheets/交付.xlsx")" &&
    [ -s "$sheets/交付.xlsx" ] || fail "no delivery workbook written"
# Refused before the port opens, as on Linux: GBK cannot hold the text.
cli_check refused 2 --port COM5 write url "http://例子.com/😀"
cli_check missing 6 --port COM9 read main && grep -q '找不到串口! 请检查串口线是否插好。' "$work/missing.out" "$work/missing.err" ||
    fail "no missing-port message"
# A line that hangs up after the first command: the retries find the port gone, as on Linux.
cli_check hangup 6 --port COM7 read main && grep -q '找不到串口!' "$work/hangup.out" "$work/hangup.err" ||
    fail "no missing-port message after the hang-up"

step "languages: the user's Windows language picks the programs' and Qt's own texts"
wine_run tst_language "$windows/tests/i18n/tst_language.exe" -o "$work/tst_language.txt,txt" &&
    echo "PASS tst_language: $(grep '^Totals' "$work/tst_language.txt" | tr -d '\r')" ||
    { fail tst_language; tr -d '\r' <"$work/tst_language.txt" | grep -v '^PASS' >&2 || true; }
# language_check LOCALE EXPECT: a refusal in the language of a user whose Windows speaks LOCALE.
language_check() {
    local status=0
    env -u PTTPROG_LANG LANG="$1" LC_ALL="$1" timeout 120 wine "$cli" --port COM9 read main \
        >"$work/language.out" 2>&1 </dev/null || status=$?
    [ "$status" -eq 6 ] || fail "read main on a missing port in $1 ended with $status"
    case $2 in
    zh) grep -q '找不到串口' "$work/language.out" || fail "a $1 Windows was not answered in Chinese" ;;
    en) if grep -qP '[\x{4e00}-\x{9fff}]' "$work/language.out"; then fail "a $1 Windows was answered in Chinese"; fi ;;
    esac
}
restart_wine
language_check zh_CN.UTF-8 zh
restart_wine
language_check en_US.UTF-8 en
restart_wine
language_check de_DE.UTF-8 en
restart_wine

step "a Windows and a Linux station on one fleet server"
fleet_server_checks

if [ -n "$installer" ]; then
    step "the installer"
    wine_run install "$installer" /S || fail "the silent install"
    installed="$WINEPREFIX/drive_c/Program Files/pttprog"
    for file in pttprog.exe pttprog-cli.exe uninstall.exe LICENSE.txt; do
        [ -f "$installed/$file" ] || fail "not installed: $file"
    done
    menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
    for entry in 写码 批量写码; do
        [ -f "$menu/$entry.lnk" ] || fail "no Start-menu entry $entry"
    done
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\pttprog' /v DisplayName \
        >"$work/uninstall_key.out" 2>&1 || fail "no entry in the list of programs"
    wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v Path \
        >"$work/path.out" 2>&1
    grep -qi 'Program Files\\pttprog' "$work/path.out" || fail "the installation is not on PATH"
    # A console finds pttprog-cli by the system PATH alone.
    restart_wine
    wine_run installed_write cmd /c "pttprog-cli --port COM8 write main --ip 10.9.8.7 --account 窗口 --password 55 --phone on" ||
        fail "the installed pttprog-cli did not write the radio"
    wine_run installed_cli cmd /c "pttprog-cli --port COM8 --json read main" ||
        fail "the installed pttprog-cli did not read the radio"
    grep -q '"ip":"10.9.8.7"' "$work/installed_cli.out" || fail "the installed pttprog-cli printed other values"

    step "the installed window program under Xvfb"
    # A window run needs a server of its own, or the window is never mapped.
    restart_wine
    # 10.9.8.7 as the radio stores it: its length, then the text.
    if ! "$(dirname "$0")/wine_window_check.sh" "$installed/pttprog.exe" COM8 "$work/radio8.log" \
        "08 31 30 2E 39 2E 38 2E 37"; then
        fail "the installed pttprog.exe did not show the radio's values"
    fi
    restart_wine
    # Each Start-menu entry opens its window: 批量写码 goes straight to the station window.
    "$(dirname "$0")/wine_shortcut_check.sh" "$menu/写码.lnk" CDMA写码 || fail "the Start-menu entry 写码"
    restart_wine
    "$(dirname "$0")/wine_shortcut_check.sh" "$menu/批量写码.lnk" 批量写码 || fail "the Start-menu entry 批量写码"
    restart_wine

    step "the uninstaller"
    # It copies itself away and removes the installation from there, after it has returned.
    # Its exit status is the launcher's, not the removal's: the effects are checked instead.
    wine_run uninstall "$installed/uninstall.exe" /S || true
    timeout 30 bash -c "while [ -e '$installed/pttprog.exe' ]; do sleep 0.1; done" ||
        fail "pttprog.exe is still there after the uninstall"
    for entry in 写码 批量写码; do
        [ ! -e "$menu/$entry.lnk" ] || fail "the Start-menu entry $entry is still there"
    done
    if wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\pttprog' >/dev/null 2>&1; then
        fail "the list of programs still holds pttprog"
    fi
    wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v Path \
        >"$work/path_after.out" 2>&1
    if grep -qi 'Program Files\\pttprog' "$work/path_after.out"; then
        fail "PATH still holds the installation"
    fi

    step "the installer keeps a long PATH whole, leaves others' entries, waits for running programs, upgrades in place"
    . "$(dirname "$0")/wine_installer_check.sh"
    # A station on a port that is not there runs until it is stopped.
    installer_checks "$installer" --port COM9 --dealer 123456 station "$(winepath -w "$profile")" --no-backup
fi

step "done"
if [ "$failures" -ne 0 ]; then
    echo "$failures Windows check(s) failed under Wine" >&2
    exit 1
fi
echo "all Windows checks passed under Wine"
