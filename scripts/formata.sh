#!/usr/bin/env bash
# Lays out C++ files as .clang-format says: the files named, or every .cpp
# and .h under src, apps, tests, tools, bench and fuzz that git tracks.
#   scripts/formata.sh [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -gt 0 ]; then
    arquivos=("$@")
else
    mapfile -t arquivos < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'apps/*.cpp' 'apps/*.h' \
        'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' 'bench/*.cpp' 'bench/*.h' \
        'fuzz/*.cpp' 'fuzz/*.h')
fi
[ ${#arquivos[@]} -gt 0 ] || exit 0
clang-format -i --style=file "${arquivos[@]}"
