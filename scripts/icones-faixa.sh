#!/usr/bin/env bash
# Copies the icons the ribbon uses (the names in src/ui/faixa/comandos_faixa.cpp)
# from the Breeze icon theme into src/ui/faixa/icones, as 16 and 32 pixel PNG
# files (Qt reads them without its SVG module), and writes the Qt resource
# file that bundles them. Needs the packages breeze-icon-theme and
# librsvg2-bin; the program itself needs neither.
set -euo pipefail
cd "$(dirname "$0")/.."

tema=/usr/share/icons/breeze
destino=src/ui/faixa/icones
nomes=$(grep -oP '^\s*\{"[^"]*", "\K[a-z0-9-]+' src/ui/faixa/comandos_faixa.cpp | sort -u)

# The theme's drawing for that size, or the nearest larger one.
desenho() {
    local nome=$1 tamanho=$2 contexto pasta
    for pasta in "$tamanho" 22 32 48 64 16; do
        for contexto in actions places mimetypes apps status devices; do
            if [ -f "$tema/$contexto/$pasta/$nome.svg" ]; then
                echo "$tema/$contexto/$pasta/$nome.svg"
                return
            fi
        done
    done
    echo "Breeze has no icon named $nome" >&2
    exit 1
}

rm -rf "$destino/16" "$destino/32"
mkdir -p "$destino/16" "$destino/32"
{
    echo '<!DOCTYPE RCC>'
    echo '<RCC version="1.0">'
    echo '<qresource prefix="/icones">'
    for nome in $nomes; do
        for tamanho in 16 32; do
            rsvg-convert -w "$tamanho" -h "$tamanho" "$(desenho "$nome" "$tamanho")" \
                -o "$destino/$tamanho/$nome.png"
            echo "  <file>$tamanho/$nome.png</file>"
        done
    done
    echo '</qresource>'
    echo '</RCC>'
} > "$destino/icones.qrc"
echo "$(echo "$nomes" | wc -l) icons in $destino"
