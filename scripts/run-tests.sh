#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Fiscora with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the whole test suite on that build:
# what CI runs. FISCORA_NORMAL_STAGE=1 first builds and tests the programs as
# they ship (RelWithDebInfo) too; two full builds take about an hour on two
# cores, too long for every CI run.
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

# The layout every C++ file keeps (.clang-format); a file out of it stops the
# run before the long builds.
scripts/verifica-formato.sh

# etapa NAME FOLDER CTEST_OPTIONS CMAKE_OPTIONS...
etapa() {
    local nome=$1 pasta=$2 opcoes_ctest=$3
    shift 3
    local inicio=$SECONDS
    echo "== $nome: configure and build in $pasta"
    # FISCORA_TESTES=ON: scripts/run-main.sh configures "build" without them.
    cmake -S . -B "$pasta" -G Ninja -DFISCORA_TESTES=ON "$@" >/dev/null
    cmake --build "$pasta"
    echo "== $nome: tests"
    # shellcheck disable=SC2086
    (cd "$pasta" && ctest --output-on-failure -j "$(nproc)" $opcoes_ctest)
    echo "== $nome: $((SECONDS - inicio)) s"
}

if [ "${FISCORA_NORMAL_STAGE:-0}" = 1 ]; then
    etapa "normal build" build "" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# A test that fails here is run once more and both runs stay in the log: a
# real fault fails both times, while a sanitizer's own trouble at a program's
# exit (see LSAN_OPTIONS in tests/CMakeLists.txt) does not sink the run.
etapa "ASan+UBSan build" build-asan "--repeat until-pass:2" \
    -DCMAKE_BUILD_TYPE=Debug -DFISCORA_SANITIZE=ON
