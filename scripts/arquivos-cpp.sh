#!/usr/bin/env bash
# Prints the C++ files the layout scripts work on: the files named, or every
# .cpp and .h under src, apps, tests, tools, bench and fuzz that git tracks.
# The one list of formata.sh and verifica-formato.sh.
#   mapfile -t arquivos < <(scripts/arquivos-cpp.sh [FILE...])
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -gt 0 ]; then
    printf '%s\n' "$@"
else
    git ls-files -- 'src/*.cpp' 'src/*.h' 'apps/*.cpp' 'apps/*.h' \
        'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' 'bench/*.cpp' 'bench/*.h' \
        'fuzz/*.cpp' 'fuzz/*.h'
fi
