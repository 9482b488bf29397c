/*
 * Checks the message catalogue behind the status bar. Messages are registered under a key, shown
 * with arguments and removed by key, and each change to the active set pushes one line to the bar.
 * Active messages keep the order in which they were last shown. Each is listed as key, '|', then
 * its text padded by 21 spaces, and the bar line joins the padded texts. Manifestation reminders
 * depend on the flag passed when showing, and arguments that do not fit leave the registered text
 * as it is.
 */
#include "core/catalogo_mensagens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fiscora {
namespace {

// The 21 spaces that follow each text, both in the active list and in the bar line.
const std::string kEspacos(21, ' ');

// Records every line the bar is given, so tests can read the latest line and count the calls.
class BarraGravada : public BarraMensagens {
public:
    void mostra(const std::string& linha) override { linhas.push_back(linha); }
    std::vector<std::string> linhas;
};

class CatalogoMensagensTeste : public ::testing::Test {
protected:
    void SetUp() override {
        registraMensagensDoSistema(catalogo_);
        // The bar is handed over by address, and the fixture keeps it as a member alongside the
        // catalogue.
        catalogo_.defineBarra(&barra_);
    }

    CatalogoMensagens catalogo_;
    BarraGravada barra_;
};

TEST_F(CatalogoMensagensTeste, BarJoinsActiveTextsInOrder) {
    // The argument "2" fills the placeholder inside the brackets of the expired-certificate text.
    catalogo_.exibeMensagem(kMsgCertificadoVencido, {"2"}, true);
    catalogo_.exibeMensagem(kMsgSemManifestacao, {"7"}, true);

    EXPECT_EQ(catalogo_.ativas(),
              (std::vector<std::string>{
                  "MSG_SYS_CERTVENC|Há [2] certificado(s) digital(is) expirado(s)/inválido(s)." +
                      kEspacos,
                  "MSG_MNF_SEMMANIF|7 nota(s) de entrada SEM MANIFESTAÇÃO" + kEspacos}));
    ASSERT_FALSE(barra_.linhas.empty());
    EXPECT_EQ(barra_.linhas.back(), "Há [2] certificado(s) digital(is) expirado(s)/inválido(s)." +
                                        kEspacos + "7 nota(s) de entrada SEM MANIFESTAÇÃO" +
                                        kEspacos);

    catalogo_.removeMensagem(kMsgCertificadoVencido);
    // Removing a key pushes a fresh line built from the messages that are left.
    EXPECT_EQ(barra_.linhas.back(), "7 nota(s) de entrada SEM MANIFESTAÇÃO" + kEspacos);
}

TEST_F(CatalogoMensagensTeste, ShowingAKeyAgainReplacesItAndMovesItToTheEnd) {
    catalogo_.exibeMensagem(kMsgConfirmaOperacao, {"3"}, true);
    catalogo_.exibeMensagem(kMsgAtualizacao, {}, true);
    // Showing the same key again replaces its text with argument 4 and places it after
    // kMsgAtualizacao.
    catalogo_.exibeMensagem(kMsgConfirmaOperacao, {"4"}, true);

    EXPECT_EQ(
        catalogo_.ativas(),
        (std::vector<std::string>{
            "MSG_SYS_ATUALIZA|Fiscora encontrou novas atualizações disponíveis!" + kEspacos,
            "MSG_MNF_CNFOPERA|4 nota(s) de entrada para CONFIRMAÇÃO DA OPERAÇÃO" + kEspacos}));
}

TEST_F(CatalogoMensagensTeste, ManifestationRemindersHiddenWhenTheSettingIsOff) {
    catalogo_.exibeMensagem(kMsgSemManifestacao, {"5"}, true);
    // A manifestation reminder shown with the flag false removes the copy shown earlier with true.
    // The confirmation reminder is not added either.
    catalogo_.exibeMensagem(kMsgSemManifestacao, {"6"}, false);
    catalogo_.exibeMensagem(kMsgConfirmaOperacao, {"1"}, false);
    // The missing-certificate warning is shown even with the flag false.
    catalogo_.exibeMensagem(kMsgSemCertificado, {}, false);

    EXPECT_EQ(catalogo_.ativas(),
              (std::vector<std::string>{"MSG_SYS_SEMCERTI|*** ATENÇÃO - Nenhum certificado digital "
                                        "válido está configurado! ***" +
                                        kEspacos}));
}

TEST_F(CatalogoMensagensTeste, UnknownOrAbsentKeysLeaveBarUntouched) {
    catalogo_.exibeMensagem(kMsgAtualizacao, {}, true);
    const std::size_t chamadas = barra_.linhas.size();

    // An unregistered key adds nothing, and removing an inactive key or a key prefix changes
    // nothing. None of these calls reaches the bar.
    catalogo_.exibeMensagem("MSG_XXX_DESCONHE", {"1"}, true);
    catalogo_.removeMensagem(kMsgSemCertificado);
    // Must not match on a prefix of an active key.
    catalogo_.removeMensagem("MSG_SYS");

    EXPECT_EQ(catalogo_.ativas().size(), 1u);
    EXPECT_EQ(barra_.linhas.size(), chamadas);
}

TEST_F(CatalogoMensagensTeste, MismatchedArgumentsLeaveTheTextUnformatted) {
    catalogo_.registraMensagem("MSG_TST_PERCENT", "%d%% concluído");
    catalogo_.exibeMensagem(kMsgCertificadoVencido, {}, true);
    // "abc" cannot fill %d, so the text keeps %d and %% unchanged. With no argument, the
    // certificate text keeps its %s.
    catalogo_.exibeMensagem("MSG_TST_PERCENT", {"abc"}, true);
    // An argument is data, never a format of its own.
    catalogo_.exibeMensagem(kMsgSemManifestacao, {"%s%n"}, true);

    EXPECT_EQ(catalogo_.ativas(),
              (std::vector<std::string>{
                  "MSG_SYS_CERTVENC|Há [%s] certificado(s) digital(is) expirado(s)/inválido(s)." +
                      kEspacos,
                  "MSG_TST_PERCENT|%d%% concluído" + kEspacos,
                  "MSG_MNF_SEMMANIF|%s%n nota(s) de entrada SEM MANIFESTAÇÃO" + kEspacos}));
}

// No bar is set here, so showing and clearing must work without one.
TEST(CatalogoMensagens, WorksWithoutABarAndEmptiesOnLimpa) {
    CatalogoMensagens catalogo;
    registraMensagensDoSistema(catalogo);
    // registraMensagensDoSistema registers five keys.
    ASSERT_EQ(catalogo.catalogo().size(), 5u);
    catalogo.exibeMensagem(kMsgAtualizacao, {}, true);
    EXPECT_EQ(catalogo.ativas().size(), 1u);

    // After limpa the active list is empty, and, as with an unknown key, showing kMsgAtualizacao
    // again adds nothing.
    catalogo.limpa();
    EXPECT_TRUE(catalogo.ativas().empty());
    catalogo.exibeMensagem(kMsgAtualizacao, {}, true);
    EXPECT_TRUE(catalogo.ativas().empty());
}

}  // namespace
}  // namespace fiscora
