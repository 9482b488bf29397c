#pragma once
// The folders the folder run processes (Saidas: Diretorio, Diretorio1, ...):
// a list that grows, shrinks and is put in order on the parameters form.

#include <QWidget>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace fiscora {

class PromptJanela;

class ListaPastas final : public QWidget {
public:
    ListaPastas(PromptJanela& prompt, QWidget* pai = nullptr);

    void define(const std::vector<std::string>& pastas);
    // As the settings keep it: at least one entry (the first may be empty);
    // blank entries after the first are dropped, since the reader stops at
    // the first blank one and would lose the folders after it.
    std::vector<std::string> pastas() const;

    QListWidget* lista() const { return lista_; }
    // Adds a folder without asking for it (the picker's result).
    void inclui(const QString& pasta);
    void exclui();
    void move(int passo);

private:
    void escolhe();

    PromptJanela& prompt_;
    QListWidget* lista_;
};

}  // namespace fiscora
