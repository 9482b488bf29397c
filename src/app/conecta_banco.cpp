/*
 * Connects to the database named in the settings, brings its schema up to date with
 * atualizaEstrutura, and then, unless run from the command line with parameters, opens the initial
 * queries, reporting each failure through the prompt while keeping the connection.
 */
#include "conecta_banco.h"

#include "db/consultas_iniciais.h"

namespace fiscora {

std::unique_ptr<Conexao> conectaBanco(ModuloDados& dm, Prompt& prompt,
                                      RelatorioEstrutura* relatorio, bool bancoNovo) {
    const ConfigDB& db = dm.config.DB;
    // An empty Database name throws before any connection is tried.
    if (db.Database.empty()) throw ErroBancoNaoConfigurado();
    auto conexao = Conexao::abre(configuraConexao(db.DBType, db.Database, db.User, db.Password));

    // The progress object is held here so that it outlives ctx, which keeps a reference to it.
    const auto progresso = dm.novoProgresso();
    ContextoEstrutura ctx{*conexao,           dm.config, dm.arquivoConfig(),
                          dm.pastaPrograma(), dm.modos,  versaoDoExecutavel(),
                          *progresso,         prompt};
    ctx.bancoNovo = bancoNovo;
    RelatorioEstrutura feito = atualizaEstrutura(ctx);
    if (relatorio != nullptr) *relatorio = std::move(feito);

    if (!dm.modos.ExeParametro) {
        // Each table that cannot be opened is shown as an error naming that table; the connection
        // is still returned.
        abreConsultasIniciais(*conexao, [&](const std::string& tabela, const std::string& erro) {
            prompt.erro(erro, "Erro interno - " + tabela);
        });
    }
    return conexao;
}

}  // namespace fiscora
