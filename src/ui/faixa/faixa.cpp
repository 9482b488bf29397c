/*
 * Builds the ribbon: a tab bar over a stack of panels, one panel per tab at the same index, each
 * panel holding groups laid left to right before a trailing stretch. Inside a group, commands fill
 * columns. A large command takes a column of its own, while small commands stack three to a
 * column, unless coluna() opened a column, which then takes them all. campo() adds labelled fields
 * to the open column. Switching tabs shows the panel of that index and emits abaMudou with the
 * tab's text.
 */
#include "faixa.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>

#include "ui/faixa/comandos_faixa.h"

namespace fiscora {
namespace {

// A caption of several words broken at the space nearest its middle.
QString emDuasLinhas(const QString& texto) {
    // A caption of ten characters or fewer, or one already broken, is kept as given; a caption
    // with no space also stays whole.
    if (texto.size() <= 10 || texto.contains(QLatin1Char('\n'))) return texto;
    int melhor = -1;
    for (int i = 0; i < texto.size(); ++i) {
        if (texto[i] != QLatin1Char(' ')) continue;
        // Of all the spaces, the one closest to the middle index wins, the first on a tie:
        // "Situação mercadoria" has 19 characters, middle 9, and its only space at 8, giving
        // "Situação\nmercadoria".
        if (melhor < 0 || std::abs(i - texto.size() / 2) < std::abs(melhor - texto.size() / 2)) {
            melhor = i;
        }
    }
    if (melhor < 0) return texto;
    return texto.left(melhor) + QLatin1Char('\n') + texto.mid(melhor + 1);
}

}  // namespace

GrupoFaixa::GrupoFaixa(const QString& titulo, QWidget* pai) : QFrame(pai), titulo_(titulo) {
    setFrameShape(QFrame::StyledPanel);
    setObjectName(titulo);
    auto* fora = new QVBoxLayout(this);
    fora->setContentsMargins(4, 2, 4, 1);
    fora->setSpacing(1);
    // Holds the group's columns side by side; the caption below gets no stretch, so the columns
    // take the height.
    linhas_ = new QHBoxLayout;
    linhas_->setSpacing(4);
    fora->addLayout(linhas_, 1);
    auto* legenda = new QLabel(titulo);
    legenda->setObjectName(QStringLiteral("legendaGrupo"));
    legenda->setAlignment(Qt::AlignHCenter);
    fora->addWidget(legenda);
}

void GrupoFaixa::coluna() {
    colunaAtual_ = new QWidget;
    auto* layout = new QVBoxLayout(colunaAtual_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // Every column layout starts with a stretch, and widgets are inserted before it, so they stack
    // from the top.
    layout->addStretch();
    linhas_->addWidget(colunaAtual_);
}

QToolButton* GrupoFaixa::comando(QAction* acao) {
    auto* botao = new QToolButton;
    // Qt drops a trailing "..." from the text a button shows ("Selecionar...").
    if (acao->text().endsWith(QLatin1String("..."))) acao->setIconText(acao->text());
    const AparenciaComando* aparencia = aparenciaDe(acao->objectName());
    if (aparencia != nullptr) acao->setIcon(iconeFaixa(aparencia->icone));
    const bool grande = aparencia != nullptr && aparencia->tamanho == TamanhoComando::Grande;
    botao->setDefaultAction(acao);
    botao->setAutoRaise(true);
    botao->setObjectName(QStringLiteral("btn_") + acao->objectName());
    if (grande) {
        // A large command stands alone in its column, its caption under the
        // icon, on two lines when it is long, as a ribbon narrows it.
        acao->setIconText(emDuasLinhas(acao->iconText()));
        botao->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        botao->setIconSize(QSize(kIconeGrande, kIconeGrande));
        botao->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
        // A column opened by coluna() that is still empty holds only its stretch, so it is deleted
        // to leave no blank gap before the large button. Either way, the open column and the
        // three-button column end here, so the next small command starts a new column after this
        // button.
        if (colunaAtual_ != nullptr && colunaAtual_->layout()->count() <= 1) {
            linhas_->removeWidget(colunaAtual_);
            delete colunaAtual_;
        }
        colunaAtual_ = nullptr;
        colunaBotoes_ = nullptr;
        linhas_->addWidget(botao);
        return botao;
    }
    // Commands with no table row have no icon, so they show only their text.
    botao->setToolButtonStyle(aparencia != nullptr ? Qt::ToolButtonTextBesideIcon
                                                   : Qt::ToolButtonTextOnly);
    botao->setIconSize(QSize(kIconePequeno, kIconePequeno));
    botao->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    QWidget* coluna = colunaAtual_;
    if (coluna == nullptr) {
        // Small commands fill columns of three: the fourth opens a new column, and the count
        // starts again.
        if (colunaBotoes_ == nullptr || botoesNaColuna_ == 3) {
            colunaBotoes_ = new QWidget;
            auto* layout = new QVBoxLayout(colunaBotoes_);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            layout->addStretch();
            linhas_->addWidget(colunaBotoes_);
            botoesNaColuna_ = 0;
        }
        ++botoesNaColuna_;
        coluna = colunaBotoes_;
    }
    auto* layout = static_cast<QVBoxLayout*>(coluna->layout());
    layout->insertWidget(layout->count() - 1, botao);
    return botao;
}

QToolButton* GrupoFaixa::menu(const QString& rotulo, const std::vector<QAction*>& acoes) {
    auto* menu = new QMenu(rotulo, this);
    for (QAction* a : acoes) {
        aplicaIcone(*a);
        menu->addAction(a);
    }
    auto* acao = menu->menuAction();
    acao->setObjectName(rotulo);
    // The menu's action is named after the caption, so its appearance is looked up by that
    // caption; InstantPopup opens the menu on any click.
    QToolButton* botao = comando(acao);
    botao->setPopupMode(QToolButton::InstantPopup);
    return botao;
}

void GrupoFaixa::campo(const QString& rotulo, QWidget* campo) {
    // Fields go into the column opened last, and one is opened when there is none; a large command
    // closes that column, so a field placed after one starts a new column.
    if (colunaAtual_ == nullptr) coluna();
    auto* linha = new QWidget;
    auto* layout = new QHBoxLayout(linha);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    if (!rotulo.isEmpty()) {
        auto* legenda = new QLabel(rotulo);
        legenda->setBuddy(campo);
        layout->addWidget(legenda);
    }
    layout->addWidget(campo, 1);
    auto* coluna = static_cast<QVBoxLayout*>(colunaAtual_->layout());
    coluna->insertWidget(coluna->count() - 1, linha);
}

Faixa::Faixa(QWidget* pai) : QWidget(pai), abas_(new QTabBar), paineis_(new QStackedWidget) {
    // The colour scheme paints the strip behind the tabs.
    setAttribute(Qt::WA_StyledBackground, true);
    abas_->setExpanding(false);
    abas_->setDrawBase(false);
    paineis_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(abas_);
    layout->addWidget(paineis_);
    // indice is -1 when the bar has no tab left, and the stack is then left as it was.
    connect(abas_, &QTabBar::currentChanged, this, [this](int indice) {
        if (indice < 0) return;
        paineis_->setCurrentIndex(indice);
        emit abaMudou(abas_->tabText(indice));
    });
}

GrupoFaixa* Faixa::grupo(const QString& aba, const QString& titulo) {
    int indice = indiceAba(aba);
    if (indice < 0) {
        auto* painel = new QWidget;
        auto* layout = new QHBoxLayout(painel);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->addStretch();
        painel->setObjectName(aba);
        paineis_->addWidget(painel);
        // Adding the first tab makes it current, which would emit currentChanged, and with it
        // abaMudou, while the ribbon is still being built; the blocker keeps that quiet. The panel
        // is added before the tab so both share one index.
        const QSignalBlocker bloqueio(abas_);
        indice = abas_->addTab(aba);
    }
    QWidget* painel = paineis_->widget(indice);
    // Only groups placed directly on the panel count, so asking twice for the same title returns
    // the same group.
    for (auto* g : painel->findChildren<GrupoFaixa*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (g->titulo() == titulo) return g;
    }
    auto* g = new GrupoFaixa(titulo, painel);
    auto* layout = static_cast<QHBoxLayout*>(painel->layout());
    layout->insertWidget(layout->count() - 1, g);
    return g;
}

std::vector<GrupoFaixa*> Faixa::grupos(const QString& aba) const {
    const int indice = indiceAba(aba);
    if (indice < 0) return {};
    const auto lista =
        paineis_->widget(indice)->findChildren<GrupoFaixa*>(QString(), Qt::FindDirectChildrenOnly);
    return {lista.begin(), lista.end()};
}

void Faixa::levaGrupo(GrupoFaixa* grupo, const QString& aba) {
    const int indice = indiceAba(aba);
    if (indice < 0) return;
    QWidget* painel = paineis_->widget(indice);
    // Moving a group to the tab it is already on does nothing. Otherwise the group leaves its old
    // panel's layout and goes first on the new one; show() is needed because reparenting hides a
    // widget.
    if (grupo->parentWidget() == painel) return;
    if (QWidget* antes = grupo->parentWidget()) antes->layout()->removeWidget(grupo);
    grupo->setParent(painel);
    static_cast<QHBoxLayout*>(painel->layout())->insertWidget(0, grupo);
    grupo->show();
}

int Faixa::indiceAba(const QString& aba) const {
    for (int i = 0; i < abas_->count(); ++i) {
        if (abas_->tabText(i) == aba) return i;
    }
    return -1;
}

QStringList Faixa::nomesAbas() const {
    QStringList nomes;
    for (int i = 0; i < abas_->count(); ++i) nomes << abas_->tabText(i);
    return nomes;
}

QString Faixa::abaAtual() const {
    return abas_->currentIndex() < 0 ? QString() : abas_->tabText(abas_->currentIndex());
}

void Faixa::selecionaAba(const QString& aba) {
    const int indice = indiceAba(aba);
    if (indice >= 0) abas_->setCurrentIndex(indice);
}

void Faixa::mostraAba(const QString& aba, bool mostrar) {
    const int indice = indiceAba(aba);
    if (indice >= 0) abas_->setTabVisible(indice, mostrar);
}

bool Faixa::abaVisivel(const QString& aba) const {
    const int indice = indiceAba(aba);
    return indice >= 0 && abas_->isTabVisible(indice);
}

}  // namespace fiscora
