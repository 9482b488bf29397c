#include "app/verifica_inicio.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/chave_segredo.h"
#include "core/codificador_segredo.h"
#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

using teste::PastaTemporaria;
using teste::preparaInstalacao;

class PromptGravado final : public Prompt {
public:
    std::vector<std::string> erros;
    void erro(std::string_view texto, std::string_view) override { erros.emplace_back(texto); }
    void informacao(std::string_view, std::string_view) override {}
    bool confirma(std::string_view, bool semPessoa) override { return semPessoa; }
    Resposta escolhe(std::string_view, Resposta semPessoa) override { return semPessoa; }
    std::optional<std::string> pedeTexto(std::string_view, std::string_view,
                                         std::string_view) override {
        return std::nullopt;
    }
};

class BarraGravada final : public BarraMensagens {
public:
    std::string linha = "não mostrada";
    void mostra(const std::string& l) override { linha = l; }
};

TEST(DataModule, RunStateComesFromTheCommandLine) {
    PastaTemporaria pasta;
    const TdmDEdA interativo("/opt/fiscora/FiscoraT /RECUPERAR", pasta.caminho());
    EXPECT_EQ(interativo.Usuario, "");
    EXPECT_TRUE(interativo.modos.RecXML);
    EXPECT_EQ(interativo.FilePath, (pasta.caminho() / "").string());
    EXPECT_EQ(interativo.mensagens.catalogo().size(), 5U);

    const TdmDEdA tarefa("/opt/fiscora/FiscoraT /TAREFA", pasta.caminho());
    EXPECT_TRUE(tarefa.modos.ProcManifesto);
    EXPECT_EQ(tarefa.Usuario, "MANIFESTO");
    EXPECT_EQ(tarefa.NomeUsuario, "MANIFESTO");
}

TEST(VerificaInicio, ReadsSettingsAndLetsTheSettingDecideTheRecoveryToolbar) {
    PastaTemporaria pasta;
    preparaInstalacao(pasta,
                      "[Opcoes]\nShowDownXmlCons=0\n[Processamento]\nProcessar=0\n"
                      "[Empresas]\nCNPJ0=11222333000181\nRazao0=Empresa A\n[SEFAZ]\nUF=SP\n");
    TdmDEdA dm("/opt/FiscoraT /RECUPERAR /AUTOMATICO", pasta.caminho());
    dm.mensagens.ExibeMensagem("MSG_SYS_ATUALIZA", {}, true);
    PromptGravado prompt;
    BarraGravada barra;

    ASSERT_TRUE(VerificaInicio(dm, prompt, &barra)) << ::testing::PrintToString(prompt.erros);
    EXPECT_FALSE(dm.modos.RecXML);
    EXPECT_TRUE(dm.config.Processamento.Processar);
    EXPECT_TRUE(dm.mensagens.ativas().empty());
    EXPECT_EQ(barra.linha, "");
    ASSERT_TRUE(dm.sefaz.has_value());
    EXPECT_EQ(dm.sefaz->nfe.uf, "SP");
}

TEST(VerificaInicio, WithoutOwnCompaniesTheSefazClientIsNotConfigured) {
    PastaTemporaria pasta;
    preparaInstalacao(pasta, "[SEFAZ]\nAmbiente=7\n");
    TdmDEdA dm("FiscoraT", pasta.caminho());
    PromptGravado prompt;
    EXPECT_TRUE(VerificaInicio(dm, prompt, nullptr));
    EXPECT_FALSE(dm.sefaz.has_value());
}

TEST(VerificaInicio, StopsNamingTheLastMissingFile) {
    PastaTemporaria pasta;
    preparaInstalacao(pasta);
    std::filesystem::remove(pasta / "FiscoraCons");
    std::filesystem::remove_all(pasta / "MDFe");
    TdmDEdA dm("FiscoraT", pasta.caminho());
    PromptGravado prompt;

    EXPECT_FALSE(VerificaInicio(dm, prompt, nullptr));
    ASSERT_EQ(prompt.erros.size(), 1U);
    EXPECT_EQ(prompt.erros[0],
              "Existe arquivos ou programas faltando, a execução não será realizada !\n"
              "Arquivo não encontrado: " +
                  (pasta / "MDFe" / "schemas" / "*.xsd").string() +
                  "\nA reinstalação do programa poderá resolver");
}

TEST(VerificaInicio, ABadSecretEndsTheStartNamingItsKey) {
    PastaTemporaria pasta;
    std::string valida = Codifica("segredo", kChavePadrao);
    valida[valida.size() - 3] = static_cast<char>(valida[valida.size() - 3] + 1);  // check block
    preparaInstalacao(pasta, "[DB]\nDatabase=/x.fdb\nPassword=" + valida + "\n");
    TdmDEdA dm("FiscoraT", pasta.caminho());
    PromptGravado prompt;

    EXPECT_FALSE(VerificaInicio(dm, prompt, nullptr));
    ASSERT_EQ(prompt.erros.size(), 1U);
    EXPECT_NE(prompt.erros[0].find("Password"), std::string::npos);
    EXPECT_NE(prompt.erros[0].find("[DB]"), std::string::npos);
}

TEST(VerificaInicio, AnUnknownEnvironmentIsRefusedRatherThanGuessed) {
    PastaTemporaria pasta;
    preparaInstalacao(pasta, "[SEFAZ]\nAmbiente=3\n[Empresas]\nCNPJ0=11222333000181\n");
    TdmDEdA dm("FiscoraT", pasta.caminho());
    PromptGravado prompt;
    EXPECT_FALSE(VerificaInicio(dm, prompt, nullptr));
    ASSERT_EQ(prompt.erros.size(), 1U);
    EXPECT_NE(prompt.erros[0].find("Ambiente"), std::string::npos);
}

}  // namespace
}  // namespace fiscora
