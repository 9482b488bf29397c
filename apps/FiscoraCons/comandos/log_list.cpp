// FiscoraCons registro lista: the event log of a period, one tab-separated
// line per entry.

#include <ostream>

#include "banco_cons.h"
#include "comando.h"
#include "core/datas.h"
#include "db/registro_eventos.h"
#include "texto_valor.h"

namespace fiscora::cons {
namespace {

// Parses a dd/mm/yyyy date into the DataHora of that day. The option name is passed in so the
// usage error names the option that was wrong.
DataHora dataDoArgumento(const std::string& opcao, const std::string& texto) {
    const auto data = leData(texto);
    if (!data) throw ErroUso{opcao + " espera uma data dd/mm/aaaa, não \"" + texto + "\"."};
    return dataHoraDoDia(*data);
}

// The columns in the order the log page shows them.
constexpr const char* kColunas[] = {"DT_LOG",      "HR_LOG",  "TP_LOG",    "TP_NOTA",
                                    "NM_ENTIDADE", "NR_NOTA", "DS_SERIE",  "DT_EMISSAO",
                                    "NR_CHAVE",    "DS_LOG",  "DS_ARQUIVO"};

// Lists the log between the two dates inside a transaction. Each row's fields are written in
// kColunas order, looked up by column name, so the query's own column order does not matter.
int executa(Contexto& ctx, const Argumentos& args) {
    const DataHora inicio = dataDoArgumento("--de", *args.valor("--de"));
    const DataHora fim = dataDoArgumento("--ate", *args.valor("--ate"));

    const BancoAberto banco = abreBanco(ctx);
    Conexao& conexao = *banco.dm->conexao;
    // The rows come from one listaLog call inside a transaction on the command's connection.
    const Resultado r = emTransacao(conexao, [&] { return listaLog(conexao, inicio, fim); });
    for (const auto& linha : r.linhas) {
        for (std::size_t i = 0; i < std::size(kColunas); ++i) {
            if (i > 0) ctx.out << '\t';
            // Only the hour column asks textoDoValor for time formatting.
            const bool hora = std::string_view(kColunas[i]) == "HR_LOG";
            // at() is bounds-checked, so a column index outside the row throws rather than reading
            // past it.
            ctx.out << textoDoValor(linha.at(r.coluna(kColunas[i])), hora);
        }
        ctx.out << '\n';
    }
    // The count goes to stderr, so stdout holds only the tab-separated rows. An empty period still
    // succeeds.
    ctx.err << r.linhas.size() << " registro(s).\n";
    return kSucesso;
}

}  // namespace

// outroNome gives --de and --ate the English aliases --from and --to, matching the "log list"
// name.
const Comando& comandoRegistroLista() {
    static const Comando c{
        .nome = "registro lista",
        .nomeIngles = "log list",
        .resumo = "lista o log de eventos de um período",
        .ajuda =
            "Uma linha por registro, campos separados por tabulação: data, hora, tipo,\n"
            "nota E/S, entidade, número, série, emissão, chave, mensagem, arquivo.",
        .opcoes = {{.nome = "--de",
                    .valor = "DD/MM/AAAA",
                    .ajuda = "o primeiro dia do período",
                    .obrigatoria = true,
                    .outroNome = "--from"},
                   {.nome = "--ate",
                    .valor = "DD/MM/AAAA",
                    .ajuda = "o último dia do período",
                    .obrigatoria = true,
                    .outroNome = "--to"}},
        .executa = executa,
    };
    return c;
}

}  // namespace fiscora::cons
