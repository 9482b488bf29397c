// The ERP hand-off as the plain timer tick runs it on the processing page:
// the requests the ERP queued go to the SEFAZ test server once each, the
// integration window lists them, the journal says how many were answered
// and the queue keeps only what the ERP still has to read.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTextEdit>

#include "janela_teste.h"
#include "secoes_sefaz_teste.h"
#include "ui/paginas/pagina_processamento.h"

namespace fiscora {
namespace {

TEST(IntegracaoErpJanela, ThePlainTickSendsEveryPendingRequestOnceAndKeepsOnlyTheRefusedOne) {
    teste::ServidorSefazTeste servidor(teste::opcoesServidor(teste::pkiTeste().servidor));
    teste::InstalacaoJanela amb("", true, "Ambiente=2\nVersao=1\n", teste::secoesSefaz(servidor));
    amb.abre();
    const std::string chaves[] = {amb.nfe(501, true).chave, amb.nfe(502, true).chave};
    for (std::int64_t id = 1; id <= 2; ++id) {
        amb.conexao().executa(
            "INSERT INTO snfetnmqlv (id_nota, nr_chave, nr_cnpje, tp_evento, cd_orgao, cd_cstat) "
            "VALUES (:id, :chave, :cnpj, 4, 91, 999)",
            {{"id", id}, {"chave", chaves[id - 1]}, {"cnpj", std::string(teste::kEmpresaPropria)}});
    }
    servidor.proximosEventos({"135", "596"});

    PaginaProcessamento& pagina = *amb.janela->paginaProcessamento();
    const std::vector<std::string> falhas = pagina.executaIntegracao();

    EXPECT_TRUE(falhas.empty()) << falhas.front();
    ASSERT_EQ(servidor.pedidos().size(), 2U);
    for (const auto& p : servidor.pedidos()) {
        EXPECT_EQ(p.raizMensagem, "envEvento");
        EXPECT_TRUE(p.schemaValido || !p.schemaVerificado) << p.erroSchema;
    }
    EXPECT_TRUE(pagina.mSaida().toPlainText().contains(
        QStringLiteral("Integração: 2 de 2 pedido(s) respondido(s).")));
    const Resultado resta =
        amb.conexao().consulta("SELECT id_nota, cd_cstat FROM snfetnmqlv ORDER BY id_nota");
    ASSERT_EQ(resta.linhas.size(), 1U);
    EXPECT_EQ(inteiroDe(resta.linhas[0][0]), 2);
    EXPECT_EQ(inteiroDe(resta.linhas[0][1]), 596);
    EXPECT_FALSE(pagina.emExecucao());
}

}  // namespace
}  // namespace fiscora
