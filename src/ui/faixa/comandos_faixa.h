#pragma once
// How the ribbon shows each of its commands: the icon (a freedesktop icon
// name, taken from the desktop's icon theme when it has one and from the
// icons bundled with the program otherwise) and whether the command is one
// of the large buttons of its group, as a ribbon shows its main commands,
// or a small one.

#include <QIcon>
#include <QString>
#include <vector>

class QAction;

namespace fiscora {

enum class TamanhoComando { Pequeno, Grande };

struct AparenciaComando {
    const char* comando;  // the action's object name ("btnPesqT", or a menu's caption)
    const char* icone;    // freedesktop name; the bundled copy is ":/icones/<size>/<name>.png"
    TamanhoComando tamanho;
};

// Every command of the ribbon, its menus and its pages.
const std::vector<AparenciaComando>& aparenciaComandos();
// The command's entry; null when the table has none.
const AparenciaComando* aparenciaDe(const QString& comando);

// The theme's icon of that name, or the bundled one.
QIcon iconeFaixa(const char* nome);
// Gives the action its icon from the table; false when the table has none.
bool aplicaIcone(QAction& acao);

inline constexpr int kIconeGrande = 32;
inline constexpr int kIconePequeno = 16;

}  // namespace fiscora
