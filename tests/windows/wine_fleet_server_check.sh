# Sourced by run_wine_tests.sh: a Windows station (pttprog-cli.exe under Wine) and a Linux station
# share one fleet on a real database server, on 127.0.0.1: four radios, three rows. Judged from
# the radios: no account in two radios, the fourth radio given none; and from the server, read by
# the Windows program: every row programmed, none left claimed or of unknown outcome.
# Uses run_wine_tests.sh's $work, $windows, $linux_cli, $cli, start_radio, restart_wine, fail and
# cli_check. The Windows station's radios are COM14 and COM15, mapped before Wine starts; the
# server is stopped by fleet_server_stop, which the run's cleanup calls too.

# fleet_server_start: an unprivileged server of our own in a folder of its own (the server refuses
# to run as root), on a free port of 127.0.0.1; sets $server_uri.
server_bin=
server_folder=
server_as_user=()
fleet_server_start() {
    server_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    if [ -z "$server_bin" ] || [ ! -x "$server_bin/pg_ctl" ]; then
        fail "no database server under /usr/lib/postgresql (scripts/setup installs it)"
        return 1
    fi
    server_folder=$(mktemp -d)
    if [ "$(id -u)" -eq 0 ]; then
        chown nobody "$server_folder"
        server_as_user=(runuser -u nobody --)
    fi
    "${server_as_user[@]}" "$server_bin/initdb" -D "$server_folder/data" -A trust -U pttprog -E UTF8 --locale=C \
        --no-sync >"$work/initdb.log" 2>&1 || { fail "initdb"; cat "$work/initdb.log" >&2; return 1; }
    # A port nobody listens on; another try when it is taken between the look and the start.
    local port attempt
    for attempt in 1 2 3 4 5; do
        port=$((20000 + RANDOM % 40000))
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && continue
        printf "listen_addresses = '127.0.0.1'\nport = %s\nunix_socket_directories = '%s'\nfsync = off\n" \
            "$port" "$server_folder" >"$server_folder/data/postgresql.auto.conf"
        if "${server_as_user[@]}" "$server_bin/pg_ctl" -D "$server_folder/data" -l "$server_folder/server.log" \
            -w -t 60 start >/dev/null 2>&1; then
            server_uri=postgresql://pttprog@127.0.0.1:$port/postgres
            return 0
        fi
    done
    fail "the database server did not start"
    cat "$server_folder/server.log" >&2
    return 1
}

fleet_server_stop() {
    [ -n "$server_folder" ] || return 0
    "${server_as_user[@]}" "$server_bin/pg_ctl" -D "$server_folder/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$server_folder"
    server_folder=
}

# radio_account PATH: the account the radio on the pseudo-terminal PATH holds.
radio_account() {
    "$linux_cli" --port "$1" --json read main | sed -n 's/.*"account":"\([^"]*\)".*/\1/p'
}

fleet_server_checks() {
    fleet_server_start || return 0
    local fleet=bench
    printf 'main.account,main.password\r\n2001,pw1\r\n2002,pw2\r\n2003,pw3\r\n' >"$work/fleet.csv"
    printf '{"format": "pttprog-profile", "version": 1, "blocks": {"main": {"ip": "10.20.30.40", "account": "acct", "password": "pw", "phone": "on"}}}\n' \
        >"$work/fleet.json"
    # Made from Windows, filled from Linux: one schema, one fleet.
    cli_check fleet_init 0 fleet init --server "$server_uri"
    "$linux_cli" fleet create "$fleet" --server "$server_uri" --list "$work/fleet.csv" \
        --profile "$work/fleet.json" >"$work/fleet_create.out" 2>&1 ||
        { fail "fleet create on the server"; cat "$work/fleet_create.out" >&2; }
    # Without TLS in the Windows build, a connection that asks for it is refused, not made plain.
    if wine_run fleet_tls "$cli" fleet status "$fleet" --server "$server_uri?sslmode=require"; then
        fail "a connection asking for TLS was made without it"
    fi
    grep -q 'sslmode' "$work/fleet_tls.err" || fail "sslmode=require was not refused by name"
    if PGSSLMODE=verify-full wine_run fleet_tls_variable "$cli" fleet status "$fleet" --server "$server_uri"; then
        fail "a connection asking for TLS through PGSSLMODE was made without it"
    fi
    grep -q 'sslmode' "$work/fleet_tls_variable.err" || fail "PGSSLMODE=verify-full was not refused by name"
    # A password in the URI is refused before anything is sent, naming Windows' own password file.
    cli_check fleet_password 2 fleet status "$fleet" --server "postgresql://pttprog:s3cret@127.0.0.1:1/postgres" &&
        grep -q 'pgpass.conf' "$work/fleet_password.err" || fail "the refused password named no pgpass.conf"

    local radio
    for radio in 12 13 14 15; do start_radio "$radio"; done
    local linux_out=$work/linux_station.out windows_out=$work/windows_station.out
    "$linux_cli" --json station --fleet "$fleet" --server "$server_uri" --no-backup \
        --port "$work/radio12" --port "$work/radio13" >"$linux_out" 2>"$work/linux_station.err" </dev/null &
    local linux_station=$!
    pids+=("$linux_station")
    wine "$cli" --json station --fleet "$fleet" --server "$server_uri" --no-backup --port COM14 --port COM15 \
        >"$windows_out" 2>"$work/windows_station.err" </dev/null &
    local windows_station=$!
    pids+=("$windows_station")
    # Three radios programmed between them, and the rows said to be out.
    if ! timeout 180 bash -c "until [ \$(cat '$linux_out' '$windows_out' | grep -c '\"event\":\"radio\"') -ge 3 ] &&
        cat '$linux_out' '$windows_out' | grep -q '\"event\":\"rowsOut\"'; do sleep 0.5; done"; then
        fail "the two stations did not program three radios and run out of rows"
        tr -d '\r' <"$windows_out" >&2
        cat "$linux_out" "$work/windows_station.err" "$work/linux_station.err" >&2
    fi
    kill -INT "$linux_station" 2>/dev/null || true
    wait "$linux_station" 2>/dev/null || fail "the Linux station did not stop cleanly"
    kill "$windows_station" 2>/dev/null || true
    wait "$windows_station" 2>/dev/null || true
    # Its children too: no program of Wine's holds a port while the radios are read.
    restart_wine
    grep -q '"result":"programmed"' "$windows_out" || fail "the Windows station programmed no radio"
    grep -q '"result":"programmed"' "$linux_out" || fail "the Linux station programmed no radio"

    local accounts=()
    for radio in 12 13 14 15; do
        accounts+=("$(radio_account "$work/radio$radio")")
    done
    echo "radios hold: ${accounts[*]}"
    local account
    for account in 2001 2002 2003; do
        [ "$(printf '%s\n' "${accounts[@]}" | grep -cx "$account")" -eq 1 ] ||
            fail "account $account is in $(printf '%s\n' "${accounts[@]}" | grep -cx "$account") radios"
    done
    cli_check fleet_status 0 --json fleet status "$fleet" --server "$server_uri"
    tr -d '\r' <"$work/fleet_status.out" >"$work/fleet_status.json"
    grep -q '"programmed":3' "$work/fleet_status.json" && grep -q '"rows":3' "$work/fleet_status.json" ||
        fail "the server does not hold three programmed rows: $(cat "$work/fleet_status.json")"
    fleet_server_stop
}
