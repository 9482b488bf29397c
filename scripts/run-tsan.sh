#!/usr/bin/env bash
# Builds the tests that run code on threads with ThreadSanitizer (Debug, in
# build-tsan) and runs them: the intake's read-ahead and the folder run that
# uses it with its stop flag, the mail receiving step, the desktop's list
# loader and the windows that work on a thread and stop on request, and the
# XML reader's watcher. A data race fails the test that hit it.
#   scripts/run-tsan.sh [CTEST_REGEX]
# Needs what scripts/run-tests.sh sets up (the dependencies, the Firebird
# server on loopback for the host:path tests). A first build takes about as
# long as the sanitizer build of CI.
set -euo pipefail
cd "$(dirname "$0")/.."

export FISCORA_FB_SERVER=${FISCORA_FB_SERVER:-localhost}
export FISCORA_FB_PASSWORD=${FISCORA_FB_PASSWORD:-fiscora-teste}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# halt_on_error: the first race ends the test, with its report.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}

testes=${1:-'^(LeituraAntecipada|AdiadosTest|ProcessamentoPastaTest|SubpastasTest|RecebimentoEmail[A-Za-z]*|CarregadorListas|JanelasManifesto|RecebeEmailJanela|XmlSeguro[A-Za-z]*)\.'}

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFISCORA_TSAN=ON -DFISCORA_BENCH=OFF >/dev/null
cmake --build build-tsan -j "${FISCORA_JOBS:-2}" --target intake_tests mail_tests ui_tests fiscal_tests
(cd build-tsan && ctest --output-on-failure -R "$testes")
