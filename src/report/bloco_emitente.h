#pragma once
// The issuer's box at the head of the DANFE and of the DACTE: the logo on
// the left when there is one, the issuer's name in bold and the lines under
// it. Each layout places these parts its own way and says where once.

#include <QImage>
#include <QString>

#include "desenho.h"

namespace fiscora::relatorio {

// Millimetres from the box's top, except where said.
struct LeiauteEmitente {
    double altura;       // of the box
    const char* rotulo;  // the caption in its top-left corner; nullptr: none
    double ladoLogo;     // the square the logo is fitted into; a flatter one sits in its middle
    double topoLogo;     // of that square
    double topoNome, alturaNome;
    double topoLinhas, alturaLinhas;
};

// The box at (x, y), `largura` wide; `linhas` are the address, phone and
// registrations as the layout words them, one per line.
void blocoEmitente(Desenho& d, double x, double y, double largura, const LeiauteEmitente& leiaute,
                   const QImage& logo, const QString& nome, const QString& linhas);

}  // namespace fiscora::relatorio
