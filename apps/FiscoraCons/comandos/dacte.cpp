// FiscoraCons dacte: the DACTE of a CT-e file, or of stored CT-e into a folder.

#include "report/dacte.h"

#include <filesystem>
#include <ostream>

#include "app/impressao_documentos.h"
#include "comando.h"
#include "fiscal/cte.h"
#include "impressao.h"
#include "report/ambiente_grafico.h"

namespace fiscora::cons {
namespace {

int dacteDoArquivo(Contexto& ctx, const ArgumentosImpressao& a) {
    const ArquivoXml arquivo = abreArquivoXml(a.xml);
    const auto conhecimentos = leCTe(arquivo.documento);
    if (conhecimentos.empty()) {
        ctx.err << a.xml.string() << ": não é um CT-e.\n";
        return kFalha;
    }
    relatorio::OpcoesDacte opcoes;
    opcoes.logo = logoPadrao((ctx.pasta / "").string());
    opcoes.cancelado = cteCanceladoNoArquivo(arquivo.documento);
    relatorio::gravaDactePdf(conhecimentos.front(), opcoes, a.saida);
    ctx.out << a.saida.string() << '\n';
    return kSucesso;
}

}  // namespace

int comandoDacte(Contexto& ctx, const std::vector<std::string>& args) {
    const ArgumentosImpressao a = interpretaImpressao(args);
    relatorio::AmbienteGrafico ambiente;
    if (!a.xml.empty()) return dacteDoArquivo(ctx, a);
    return gravaPdfsGuardados(
        ctx, a, "CT-e não encontrado.",
        [](BancoAberto& banco, const std::string& chave) -> std::optional<std::string> {
            const auto cte = cteGuardadoPorChave(*banco.dm->conexao, chave);
            if (!cte) return std::nullopt;
            return pdfDacte(*cte, logoPadrao(banco.dm->FilePath));
        });
}

}  // namespace fiscora::cons
