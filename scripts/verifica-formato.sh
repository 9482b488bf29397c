#!/usr/bin/env bash
# Checks that C++ files are laid out as .clang-format says, changing nothing:
# the files named, or every .cpp and .h under src, apps, tests, tools, bench
# and fuzz that git tracks. Prints each difference and exits 1 when there is
# one; scripts/formata.sh applies the layout.
#   scripts/verifica-formato.sh [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t arquivos < <(scripts/arquivos-cpp.sh "$@")

diferentes=0
for arquivo in "${arquivos[@]}"; do
    if ! clang-format --style=file "$arquivo" | diff -u --label "$arquivo" --label "$arquivo (formatted)" "$arquivo" -; then
        diferentes=$((diferentes + 1))
    fi
done
if [ "$diferentes" -gt 0 ]; then
    echo "$diferentes file(s) differ from .clang-format: scripts/formata.sh FILE... lays them out" >&2
    exit 1
fi
