#pragma once
// A picture of the main window as a person would see it, for the
// documentation: the window at a fixed size, one tab's page searched over a
// chosen period, written as an image file. Needs no display: under Qt's
// offscreen platform the widgets draw themselves into the picture.

#include <QDate>
#include <QSize>
#include <QString>

namespace fiscora {

class JanelaPrincipal;

struct OpcoesCaptura {
    QString arquivo;                       // the image to write (".png")
    QString aba = QStringLiteral("NF-e");  // the ribbon tab shown
    QDate desde;                           // start of the date filters; invalid: today
    QSize tamanho{1366, 768};
};

// Shows the window at the size, selects the tab, searches and writes the
// image. Returns false (with the reason in `erro`) when it could not.
bool capturaJanela(JanelaPrincipal& janela, const OpcoesCaptura& opcoes, QString& erro);

}  // namespace fiscora
