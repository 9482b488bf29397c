#include "report/danfe.h"

#include <filesystem>
#include <ostream>

#include "app/impressao_documentos.h"
#include "comando.h"
#include "fiscal/nfe.h"
#include "impressao.h"
#include "report/ambiente_grafico.h"

namespace fiscora::cons {
namespace {

int danfeDoArquivo(Contexto& ctx, const ArgumentosImpressao& a) {
    const ArquivoXml arquivo = abreArquivoXml(a.xml);
    const auto notas = leNFe(arquivo.documento);
    if (notas.empty()) {
        ctx.err << a.xml.string() << ": não é uma NF-e.\n";
        return kFalha;
    }
    relatorio::OpcoesDanfe opcoes;
    opcoes.logo = logoPadrao((ctx.pasta / "").string());
    opcoes.cancelada = nfeCanceladaNoArquivo(arquivo.documento);
    relatorio::gravaDanfePdf(notas.front(), opcoes, a.saida);
    ctx.out << a.saida.string() << '\n';
    return kSucesso;
}

}  // namespace

int comandoDanfe(Contexto& ctx, const std::vector<std::string>& args) {
    const ArgumentosImpressao a = interpretaImpressao(args);
    relatorio::AmbienteGrafico ambiente;
    if (!a.xml.empty()) return danfeDoArquivo(ctx, a);
    return gravaPdfsGuardados(
        ctx, a, "nota não encontrada.",
        [](BancoAberto& banco, const std::string& chave) -> std::optional<std::string> {
            const auto nota = notaGuardadaPorChave(*banco.dm->conexao, chave);
            if (!nota) return std::nullopt;
            return pdfDanfe(*nota, logoDanfe(banco.dm->config, banco.dm->FilePath, nota->saida));
        });
}

}  // namespace fiscora::cons
