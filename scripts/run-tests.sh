#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Fiscora and runs the whole test
# suite twice: a normal build, then one with AddressSanitizer and
# UndefinedBehaviorSanitizer. FISCORA_SANITIZE_STAGE=0 skips the second.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# The host:path tests need a Firebird server on loopback.
export FISCORA_FB_SERVER=localhost
export FISCORA_FB_PASSWORD=${FISCORA_FB_PASSWORD:-fiscora-teste}
if [ "$(id -u)" -eq 0 ]; then
    scripts/start-firebird-server.sh
else
    sudo env FISCORA_FB_PASSWORD="$FISCORA_FB_PASSWORD" scripts/start-firebird-server.sh
fi

etapa() {
    local nome=$1 pasta=$2
    shift 2
    local inicio=$SECONDS
    echo "== $nome: configure and build in $pasta"
    cmake -S . -B "$pasta" -G Ninja "$@" >/dev/null
    cmake --build "$pasta"
    echo "== $nome: tests"
    (cd "$pasta" && ctest --output-on-failure -j "$(nproc)")
    echo "== $nome: $((SECONDS - inicio)) s"
}

etapa "normal build" build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "${FISCORA_SANITIZE_STAGE:-1}" != 0 ]; then
    etapa "ASan+UBSan build" build-asan -DCMAKE_BUILD_TYPE=Debug -DFISCORA_SANITIZE=ON
fi
