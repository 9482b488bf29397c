#include "conecta_banco.h"

#include "db/monta_sql.h"

namespace fiscora {
namespace {

// Opens each query the desktop starts with, empty, so that a table the
// engine cannot read is reported now rather than at the first search.
void abreConsultasIniciais(Conexao& conexao, Prompt& prompt) {
    struct Consulta {
        const char* titulo;
        std::string sql;
    };
    const TipoBanco tipo = conexao.tipo();
    const Consulta consultas[] = {
        {"SNFeTU", "SELECT * FROM snfetu WHERE cd_usuario = ' '"},
        {"SNFeTNE", MontaSQL("NE", true, tipo)},
        {"SNFeTNS", MontaSQL("NS", true, tipo)},
        {"SNFeTNM", MontaSQL("MN", true, tipo)},
        {"SNFeTNC", MontaSQL("NC", true, tipo)},
    };
    for (const auto& c : consultas) {
        try {
            emTransacao(conexao, [&] { conexao.consulta(c.sql); });
        } catch (const std::exception& e) {
            prompt.erro(e.what(), std::string("Erro interno - ") + c.titulo);
        }
    }
    try {
        emTransacao(conexao, [&] { conexao.consulta(SQLCidades()); });
    } catch (const std::exception& e) {
        prompt.erro(e.what(), "Erro interno - SNFeTE");
    }
}

}  // namespace

std::unique_ptr<Conexao> conectaBanco(TdmDEdA& dm, Prompt& prompt, RelatorioEstrutura* relatorio,
                                      bool bancoNovo) {
    const ConfigDB& db = dm.config.DB;
    if (db.Database.empty()) throw ErroBancoNaoConfigurado();
    auto conexao = Conexao::abre(ConfiguraConexao(db.DBType, db.Database, db.User, db.Password));

    const auto progresso = dm.novoProgresso();
    ContextoEstrutura ctx{*conexao,           dm.config, dm.arquivoConfig(),
                          dm.pastaPrograma(), dm.modos,  versaoDoExecutavel(),
                          *progresso,         prompt};
    ctx.bancoNovo = bancoNovo;
    RelatorioEstrutura feito = AtualizaEstrutura(ctx);
    if (relatorio != nullptr) *relatorio = std::move(feito);

    if (!dm.modos.ExeParametro) abreConsultasIniciais(*conexao, prompt);
    return conexao;
}

}  // namespace fiscora
