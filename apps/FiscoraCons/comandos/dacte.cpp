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

// Draws the first CT-e read from the file into a.saida without opening the database. A file
// holding no CT-e is reported and fails.
int dacteDoArquivo(Contexto& ctx, const ArgumentosImpressao& a) {
    const ArquivoXml arquivo = abreArquivoXml(a.xml);
    const auto conhecimentos = leCTe(arquivo.documento);
    if (conhecimentos.empty()) {
        ctx.err << a.xml.string() << ": não é um CT-e.\n";
        return kFalha;
    }
    relatorio::OpcoesDacte opcoes;
    // Appending an empty path gives the folder with a trailing separator, which is the form handed
    // to logoPadrao.
    opcoes.logo = logoPadrao((ctx.pasta / "").string());
    // The cancelled mark is taken from the same file's contents.
    opcoes.cancelado = cteCanceladoNoArquivo(arquivo.documento);
    relatorio::gravaDactePdf(conhecimentos.front(), opcoes, a.saida);
    ctx.out << a.saida.string() << '\n';
    return kSucesso;
}

int executa(Contexto& ctx, const Argumentos& args) {
    const ArgumentosImpressao a = interpretaImpressao(args);
    // The graphics environment lives through both paths, the file one and the stored one.
    relatorio::AmbienteGrafico ambiente;
    // --xml takes precedence: when a file is given, no stored key is looked up.
    if (!a.xml.empty()) return dacteDoArquivo(ctx, a);
    return gravaPdfsGuardados(
        ctx, a, "CT-e não encontrado.",
        [](BancoAberto& banco, const std::string& chave) -> std::optional<std::string> {
            const auto cte = cteGuardadoPorChave(*banco.dm->conexao, chave);
            if (!cte) return std::nullopt;
            // Stored CT-e take the logo from the database module's FilePath, while a file takes it
            // from the installation folder.
            return pdfDacte(*cte, logoPadrao(banco.dm->FilePath));
        });
}

}  // namespace

const Comando& comandoDacte() {
    static const Comando c{
        .nome = "dacte",
        .resumo = "grava o DACTE (PDF) de um arquivo de CT-e ou de CT-e guardados",
        .ajuda =
            "Com --xml, desenha o DACTE de qualquer arquivo de CT-e, sem banco de dados.\n"
            "Com chaves, grava em PASTA/CHAVE.pdf o DACTE de cada CT-e guardado: o PDF\n"
            "guardado com o CT-e, sem alteração, ou o DACTE desenhado do XML guardado.\n"
            "Termina com 1 quando algum CT-e não foi encontrado ou falhou.",
        .opcoes = kOpcoesImpressao,
        .posicionais = kPosicionaisImpressao,
        .forma = kFormaImpressao,
        .executa = executa,
    };
    return c;
}

}  // namespace fiscora::cons
