#!/usr/bin/env bash
# Writes docs/janela-principal.png, the README's picture of the main window:
# builds the programs (or uses the build folder given as the first argument),
# lays out a temporary installation as scripts/run-main.sh does, fills it
# with generated documents filed by FiscoraCons, and lets FiscoraT draw its
# window at 1366x768 into the image under Qt's offscreen platform, so no
# display or X server is needed.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
saida=docs/janela-principal.png

if [ $# -lt 1 ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target FiscoraT FiscoraCons FiscoraP GeraDocumentos

destino=$(mktemp -d)
trap 'rm -rf "$destino"' EXIT
for programa in FiscoraT FiscoraCons FiscoraP; do
    cp "$(find "$build/apps/$programa" -maxdepth 1 -type f -name "$programa")" "$destino/"
done
ln -s FiscoraT "$destino/FiscoraTA"

cons() { "$destino/FiscoraCons" --dir "$destino" "$@"; }
# The project's own copy of the official schemas.
cons inicia --schemas schemas >/dev/null
empresa=11222333000181
cons configuracao define Empresas CNPJ0 "$empresa"
cons configuracao define Empresas Razao0 "EMPRESA DEMONSTRACAO LTDA"
cons configuracao define Saidas Diretorio "$destino/entrada"
"$build/tools/gerador/GeraDocumentos" --saida "$destino/entrada" --nfe 40 --itens 3 --cte 5 \
    --eventos --destinatario "$empresa" >/dev/null
cons processa >/dev/null

mkdir -p docs
# The generated documents are issued in 2024 and 2025.
QT_QPA_PLATFORM=offscreen "$destino/FiscoraT" --captura "$PWD/$saida" --aba NF-e \
    --desde 01/01/2024
echo "$saida"
