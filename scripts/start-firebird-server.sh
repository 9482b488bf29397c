#!/usr/bin/env bash
# Starts Debian's Firebird 3 server on loopback for the tests that go through
# host:path, with a known SYSDBA password (FISCORA_FB_PASSWORD). Idempotent:
# a server already listening is left alone. Needs root (it edits the server's
# security database and runs the server as root, so that it can open test
# databases in any temporary folder).
set -euo pipefail

senha=${FISCORA_FB_PASSWORD:-fiscora-teste}
seguranca=/var/lib/firebird/3.0/system/security3.fdb

escutando() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }

pidfile=/run/fiscora-firebird.pid
if escutando; then
    if [ -f "$pidfile" ]; then
        exit 0
    fi
    # A server started by the package itself, with a password we do not know.
    echo "Stopping the Firebird server started by the system, to restart it for the tests."
    invoke-rc.d firebird3.0 stop >/dev/null 2>&1 || pkill -x firebird || true
    for _ in $(seq 1 50); do
        escutando || break
        sleep 0.2
    done
fi

# Only loopback: the test server is never reachable from elsewhere.
conf=/etc/firebird/3.0/firebird.conf
if ! grep -q '^RemoteBindAddress = 127.0.0.1' "$conf"; then
    echo 'RemoteBindAddress = 127.0.0.1' >>"$conf"
fi

# With the server stopped, the security database is opened directly.
printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$senha" |
    isql-fb -q -user SYSDBA "$seguranca" >/dev/null

# A session of its own: stopping the shell or job that started it (a
# developer's terminal, a tool's job) must not take the server down with it.
setsid /usr/sbin/fbguard -daemon -forever -pidfile "$pidfile" </dev/null

for _ in $(seq 1 50); do
    if escutando; then
        exit 0
    fi
    sleep 0.2
done
echo "The Firebird server did not start listening on 127.0.0.1:3050" >&2
exit 1
