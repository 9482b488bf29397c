#pragma once
// A ribbon-like command bar: a row of tabs, each showing a strip of
// captioned groups of commands and fields. The tabs are the window's only
// navigation; changing tab tells the window which page to show.

#include <QFrame>
#include <QString>
#include <vector>

class QAction;
class QHBoxLayout;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace fiscora {

class GrupoFaixa final : public QFrame {
    Q_OBJECT
public:
    GrupoFaixa(const QString& titulo, QWidget* pai = nullptr);

    QString titulo() const { return titulo_; }
    // A button for the command; its caption, tip and enabled state follow the action.
    QToolButton* comando(QAction* acao);
    // A button that opens a menu of commands ("Situação mercadoria" › ...).
    QToolButton* menu(const QString& rotulo, const std::vector<QAction*>& acoes);
    // A field with its caption on its left (empty: none).
    void campo(const QString& rotulo, QWidget* campo);
    // Starts a new column of fields and buttons.
    void coluna();

private:
    QHBoxLayout* linhas_;
    QWidget* colunaAtual_ = nullptr;
    // Commands outside a column stack three high, as a ribbon's small buttons do.
    QWidget* colunaBotoes_ = nullptr;
    int botoesNaColuna_ = 0;
    QString titulo_;
};

class Faixa final : public QWidget {
    Q_OBJECT
public:
    explicit Faixa(QWidget* pai = nullptr);

    // The group of a tab, made (with its tab) on first use.
    GrupoFaixa* grupo(const QString& aba, const QString& grupo);
    int indiceAba(const QString& aba) const;
    QString abaAtual() const;
    void selecionaAba(const QString& aba);
    void mostraAba(const QString& aba, bool mostrar);
    bool abaVisivel(const QString& aba) const;
    QTabBar& abas() { return *abas_; }
    QStringList nomesAbas() const;
    // Every group of a tab, in order.
    std::vector<GrupoFaixa*> grupos(const QString& aba) const;
    // Puts a group that serves two tabs first on the one given.
    void levaGrupo(GrupoFaixa* grupo, const QString& aba);

signals:
    void abaMudou(const QString& aba);

private:
    QTabBar* abas_;
    QStackedWidget* paineis_;
};

}  // namespace fiscora
