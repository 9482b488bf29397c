// The processing-options dialog: it shows the settings, "Confirmar" copies
// its five boxes, "Cancelar" changes nothing, and a manual folder run gives
// the six values it may change back afterwards.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTextEdit>

#include "janela_teste.h"
#include "ui/dialogos/janela_opcoes_processamento.h"

namespace fiscora {
namespace {

// The five boxes and the settings behind them, in one table.
struct Caixa {
    const char* nome;
    QCheckBox& (JanelaOpcoesProcessamento::*caixa)();
    bool& (*valor)(Configuracao&);
};

const Caixa kCaixas[] = {
    {"ProcSubPastas", &JanelaOpcoesProcessamento::chkProcSubPastas,
     [](Configuracao& c) -> bool& { return c.Saidas.ProcSubPastas; }},
    {"DelArqEx", &JanelaOpcoesProcessamento::chkDelArqEx,
     [](Configuracao& c) -> bool& { return c.Saidas.DelArqEx; }},
    {"DelArqErro", &JanelaOpcoesProcessamento::chkDelArqErro,
     [](Configuracao& c) -> bool& { return c.Processamento.DelArqErro; }},
    {"DelArq", &JanelaOpcoesProcessamento::chkDelArq,
     [](Configuracao& c) -> bool& { return c.Saidas.DelArq; }},
    {"Verificar", &JanelaOpcoesProcessamento::chkVerificar,
     [](Configuracao& c) -> bool& { return c.SEFAZ.Verificar; }},
};

TEST(OpcoesProcessamento, TheDialogShowsTheSettingsAndConfirmOrCancelDecides) {
    for (const bool inicial : {false, true}) {
        for (const auto& caixa : kCaixas) {
            SCOPED_TRACE(caixa.nome);
            Configuracao config;
            for (const auto& c : kCaixas) c.valor(config) = inicial;
            {
                JanelaOpcoesProcessamento dialogo(config);
                EXPECT_EQ(dialogo.windowTitle(),
                          QString::fromUtf8("Fiscora - Opções de processamento"));
                EXPECT_EQ((dialogo.*caixa.caixa)().isChecked(), inicial);
                (dialogo.*caixa.caixa)().setChecked(!inicial);
                dialogo.findChild<QPushButton*>(QStringLiteral("btnCancelar"))->click();
                EXPECT_EQ(dialogo.result(), QDialog::Rejected);
            }
            for (const auto& c : kCaixas) EXPECT_EQ(c.valor(config), inicial) << c.nome;
            {
                JanelaOpcoesProcessamento dialogo(config);
                (dialogo.*caixa.caixa)().setChecked(!inicial);
                dialogo.findChild<QPushButton*>(QStringLiteral("btnConfirmar"))->click();
                EXPECT_EQ(dialogo.result(), QDialog::Accepted);
            }
            for (const auto& c : kCaixas) {
                EXPECT_EQ(c.valor(config), &c == &caixa ? !inicial : inicial) << c.nome;
            }
        }
    }
}

TEST(OpcoesProcessamento, AManualRunGivesTheSixValuesBack) {
    teste::InstalacaoJanela amb;
    amb.abre();
    Configuracao& config = amb.dm->config;
    config.Processamento.NProcXMLSP = true;
    bool perguntou = false;
    amb.aoDialogo = [&](QDialog& d) {
        auto* opcoes = qobject_cast<JanelaOpcoesProcessamento*>(&d);
        if (opcoes == nullptr) return static_cast<int>(QDialog::Rejected);
        perguntou = true;
        // All but the consultation, which would go to SEFAZ.
        for (const auto& c : kCaixas) {
            (opcoes->*c.caixa)().setChecked(std::string_view(c.nome) != "Verificar");
        }
        opcoes->accept();
        // The run's own change to the sixth value must not outlive it either.
        config.Processamento.NProcXMLSP = false;
        EXPECT_TRUE(config.Saidas.DelArq);
        return static_cast<int>(QDialog::Accepted);
    };
    amb.arquiva({{"a501.xml", amb.nfe(501, true).xml}});
    EXPECT_TRUE(perguntou);
    EXPECT_TRUE(amb.janela->paginaProcessamento()->mSaida().toPlainText().contains(
        QStringLiteral("PROCESSADO   - NF-e")));
    for (const auto& c : kCaixas) EXPECT_FALSE(c.valor(config)) << c.nome;
    EXPECT_TRUE(config.Processamento.NProcXMLSP);
    // "Eliminar arquivos processados" ticked for this run: the run deleted it.
    EXPECT_FALSE(std::filesystem::exists(amb.pasta / "entrada" / "a501.xml"));

    // "Cancelar": no run at all.
    amb.janela->paginaProcessamento()->mSaida().clear();
    amb.aoDialogo = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
    amb.arquiva({{"a502.xml", amb.nfe(502, true).xml}});
    EXPECT_TRUE(amb.janela->paginaProcessamento()->mSaida().toPlainText().isEmpty());
    EXPECT_TRUE(std::filesystem::exists(amb.pasta / "entrada" / "a502.xml"));
    amb.fecha();
}

}  // namespace
}  // namespace fiscora
