// FiscoraCons danfe: the DANFE of an NF-e file, or of stored notes into a folder.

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

// Draws the first NF-e read from the file into a.saida without opening the database. A file
// holding no NF-e is reported and fails.
int danfeDoArquivo(Contexto& ctx, const ArgumentosImpressao& a) {
    const ArquivoXml arquivo = abreArquivoXml(a.xml);
    const auto notas = leNFe(arquivo.documento);
    if (notas.empty()) {
        ctx.err << a.xml.string() << ": não é uma NF-e.\n";
        return kFalha;
    }
    relatorio::OpcoesDanfe opcoes;
    // Appending an empty path gives the folder with a trailing separator, which is the form handed
    // to logoPadrao.
    opcoes.logo = logoPadrao((ctx.pasta / "").string());
    // The cancelled mark is taken from the same file's contents.
    opcoes.cancelada = nfeCanceladaNoArquivo(arquivo.documento);
    relatorio::gravaDanfePdf(notas.front(), opcoes, a.saida);
    ctx.out << a.saida.string() << '\n';
    return kSucesso;
}

int executa(Contexto& ctx, const Argumentos& args) {
    const ArgumentosImpressao a = interpretaImpressao(args);
    // The graphics environment lives through both paths, the file one and the stored one.
    relatorio::AmbienteGrafico ambiente;
    // --xml takes precedence: when a file is given, no stored key is looked up.
    if (!a.xml.empty()) return danfeDoArquivo(ctx, a);
    return gravaPdfsGuardados(
        ctx, a, "nota não encontrada.",
        [](BancoAberto& banco, const std::string& chave) -> std::optional<std::string> {
            const auto nota = notaGuardadaPorChave(*banco.dm->conexao, chave);
            if (!nota) return std::nullopt;
            // Unlike the DACTE, the logo choice also depends on the settings and on whether the
            // note is an outgoing one (nota->saida).
            return pdfDanfe(*nota, logoDanfe(banco.dm->config, banco.dm->FilePath, nota->saida));
        });
}

}  // namespace

const Comando& comandoDanfe() {
    static const Comando c{
        .nome = "danfe",
        .resumo = "grava o DANFE (PDF) de um arquivo de NF-e ou de notas guardadas",
        .ajuda =
            "Com --xml, desenha o DANFE de qualquer arquivo de NF-e, sem banco de dados.\n"
            "Com chaves, grava em PASTA/CHAVE.pdf o DANFE de cada nota guardada: o PDF\n"
            "guardado com a nota, sem alteração, ou o DANFE desenhado do XML guardado.\n"
            "Termina com 1 quando alguma nota não foi encontrada ou falhou.",
        .opcoes = kOpcoesImpressao,
        .posicionais = kPosicionaisImpressao,
        .forma = kFormaImpressao,
        .executa = executa,
    };
    return c;
}

}  // namespace fiscora::cons
