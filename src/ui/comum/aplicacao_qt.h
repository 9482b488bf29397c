#pragma once
// What each desktop program sets on its application before its first
// window: its name, and Qt's own texts in Portuguese, so that the standard
// buttons and dialogs read "Sim", "Não", "Cancelar".

#include <QString>

class QCoreApplication;

namespace fiscora {

// The program's name. It is not made the display name: Qt would append that
// to every window title ("... - Fiscora | Gerenciador de XML") and the
// titles of the dialogs would be cut.
void preparaAplicacao(QCoreApplication& aplicacao, const QString& nome);

// Loads Qt's pt_BR translations (package qt6-translations-l10n) from Qt's
// translations folder; false when they are not installed, and Qt then
// speaks English.
bool instalaTraducoesQt(QCoreApplication& aplicacao);

}  // namespace fiscora
