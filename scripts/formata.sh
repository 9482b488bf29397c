#!/usr/bin/env bash
# Lays out C++ files as .clang-format says: the files named, or every .cpp
# and .h under src, apps, tests, tools, bench and fuzz that git tracks.
#   scripts/formata.sh [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t arquivos < <(scripts/arquivos-cpp.sh "$@")
[ ${#arquivos[@]} -gt 0 ] || exit 0
clang-format -i --style=file "${arquivos[@]}"
