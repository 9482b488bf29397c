#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Fiscora, installs it into an
# installation folder (default: ./install) and runs the main job there.
# The main job lays out the folder (settings with the embedded database as
# default, schema folders filled from the official schemas installed with the
# programs, or from FISCORA_SCHEMAS when it names such a set), creates the
# embedded Firebird database with its schema, generates sample documents
# addressed to a demonstration company into the folder's "entrada" folder,
# runs the start-up files check and the folder run, and shows the database.
set -euo pipefail
cd "$(dirname "$0")/.."

destino=$(realpath -m "${1:-install}")

scripts/install-deps.sh
# Only what runs here: the programs and the document generator, no tests.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFISCORA_TESTES=OFF >/dev/null
cmake --build build
cmake --install build --prefix "$destino" >/dev/null

if [ -n "${FISCORA_SCHEMAS:-}" ]; then
    "$destino/FiscoraCons" --dir "$destino" inicia --schemas "$FISCORA_SCHEMAS"
else
    "$destino/FiscoraCons" --dir "$destino" inicia
fi

empresa=11222333000181
cons() { "$destino/FiscoraCons" --dir "$destino" "$@"; }
cons configuracao define Empresas CNPJ0 "$empresa"
cons configuracao define Empresas Razao0 "EMPRESA DEMONSTRACAO LTDA"
cons configuracao define Saidas Diretorio "$destino/entrada"
build/tools/gerador/GeraDocumentos --saida "$destino/entrada" --nfe 40 --itens 12 --cte 5 \
    --eventos --destinatario "$empresa"

cons configuracao verifica
# One run files everything: an event file ("<key>-110111-...") comes before
# its note ("<key>-procNFe.xml") in name order and is offered again once the
# folder's notes are filed.
cons processa
cons banco info
