#include <ostream>

#include "banco_cons.h"
#include "comando.h"
#include "core/datas.h"
#include "db/registro_eventos.h"
#include "texto_valor.h"

namespace fiscora::cons {
namespace {

DataHora dataDoArgumento(const std::string& opcao, const std::string& texto) {
    const auto data = leData(texto);
    if (!data) throw ErroUso{opcao + " espera uma data dd/mm/aaaa, não \"" + texto + "\"."};
    return dataHoraDoDia(*data);
}

// The columns in the order the log page shows them.
constexpr const char* kColunas[] = {"DT_LOG",      "HR_LOG",  "TP_LOG",    "TP_NOTA",
                                    "NM_ENTIDADE", "NR_NOTA", "DS_SERIE",  "DT_EMISSAO",
                                    "NR_CHAVE",    "DS_LOG",  "DS_ARQUIVO"};

}  // namespace

int comandoLogList(Contexto& ctx, const std::vector<std::string>& args) {
    std::optional<DataHora> inicio;
    std::optional<DataHora> fim;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--from" || args[i] == "--to") && i + 1 < args.size()) {
            (args[i] == "--from" ? inicio : fim) = dataDoArgumento(args[i], args[i + 1]);
            ++i;
        } else {
            throw ErroUso{"argumento inesperado \"" + args[i] + "\"."};
        }
    }
    if (!inicio || !fim) throw ErroUso{"informe o período com --from e --to."};

    const BancoAberto banco = abreBanco(ctx);
    Conexao& conexao = *banco.dm->conexao;
    const Resultado r = emTransacao(conexao, [&] { return listaLog(conexao, *inicio, *fim); });
    for (const auto& linha : r.linhas) {
        for (std::size_t i = 0; i < std::size(kColunas); ++i) {
            if (i > 0) ctx.out << '\t';
            const bool hora = std::string_view(kColunas[i]) == "HR_LOG";
            ctx.out << textoDoValor(linha.at(r.coluna(kColunas[i])), hora);
        }
        ctx.out << '\n';
    }
    ctx.err << r.linhas.size() << " registro(s).\n";
    return kSucesso;
}

}  // namespace fiscora::cons
