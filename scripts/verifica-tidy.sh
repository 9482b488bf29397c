#!/usr/bin/env bash
# Runs clang-tidy with .clang-tidy over the files named, or over every source
# file of src/ and apps/ in the build's compile commands (build-asan, or the
# folder FISCORA_BUILD_DIR names; configure it first). Exits 1 when a check
# finds something. Not part of CI: a whole run takes long.
#   scripts/verifica-tidy.sh [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."

pasta=${FISCORA_BUILD_DIR:-build-asan}
if [ ! -f "$pasta/compile_commands.json" ]; then
    echo "$pasta/compile_commands.json is missing: configure $pasta first" >&2
    exit 2
fi

if [ $# -gt 0 ]; then
    arquivos=("$@")
else
    mapfile -t arquivos < <(git ls-files -- 'src/*.cpp' 'apps/*.cpp')
fi

saida=$(mktemp)
trap 'rm -f "$saida"' EXIT
# Two at a time: the checks are slow and the machine is shared.
printf '%s\n' "${arquivos[@]}" |
    xargs -P "${FISCORA_TIDY_JOBS:-2}" -n 1 clang-tidy -p "$pasta" --quiet 2>/dev/null |
    tee "$saida" || true
achados=$(grep -c -E ': (warning|error): ' "$saida" || true)
if [ "$achados" -gt 0 ]; then
    echo "$achados finding(s)" >&2
    exit 1
fi
