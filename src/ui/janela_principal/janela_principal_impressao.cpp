// "DANFe" and "DACTe" of the NF-e and CT-e pages: the printout of the
// focused document. One stored with the document is opened unchanged with
// the system's program, from a copy in DirTemp that goes when the window
// closes; otherwise the printout is drawn from the stored XML into the
// preview, where the user prints it or saves it as a PDF.

#include <QDesktopServices>
#include <QUrl>
#include <exception>
#include <fstream>

#include "app/impressao_documentos.h"
#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"
#include "ui/dialogos/visualizacao_impressao.h"
#include "ui/grade/grade.h"
#include "ui/grade/selecao_grade.h"
#include "ui/janela_principal/janela_principal.h"

namespace fiscora {

namespace fs = std::filesystem;

void JanelaPrincipal::abreImpressaoGuardada(std::int64_t id, const std::string& pdf) {
    const fs::path temporaria = dm_.config.Processamento.DirTemp.empty()
                                    ? dm_.pastaPrograma() / "tmp"
                                    : fs::path(dm_.config.Processamento.DirTemp);
    const fs::path arquivo = temporaria / (std::to_string(id) + ".pdf");
    std::error_code ec;
    fs::create_directories(temporaria, ec);
    {
        std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
        saida.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
        if (!saida) {
            fs::remove(arquivo, ec);
            prompt_.erro("Não foi possível gravar " + arquivo.string());
            return;
        }
    }
    impressoesTemporarias_.push_back(arquivo);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(qtexto(arquivo.string())))) {
        prompt_.erro("Não foi possível abrir " + arquivo.string() +
                     " com o programa padrão do sistema.");
    }
}

void JanelaPrincipal::imprimeDanfe() {
    Grade* g = gradeNotas();
    const auto focado = g == nullptr ? std::nullopt : g->valorFocado("ID_NOTA");
    if (!focado || !dm_.conexao) {
        prompt_.erro(kNenhumSelecionado);
        return;
    }
    const Acervo acervo = acervoDe(g);
    const std::int64_t id = idDe(*focado);
    try {
        const std::optional<DocumentoGuardado> nota = notaGuardada(*dm_.conexao, acervo, id);
        if (!nota) throw ErroImpressao("XML da NFe não existe.");
        if (!nota->pdf.empty()) {
            abreImpressaoGuardada(id, nota->pdf);
            return;
        }
        const ImpressaoDesenhada danfe =
            danfeDesenhado(*nota, logoDanfe(dm_.config, dm_.FilePath, acervo == Acervo::Saida));
        mostraImpressao(prompt_, this, QStringLiteral("DANFE"), qtexto(nota->chave + "-danfe.pdf"),
                        danfe);
    } catch (const std::exception& e) {
        prompt_.erro(e.what());
    }
}

void JanelaPrincipal::imprimeDacte() {
    Grade* g = grade("sfnetct");
    const auto focado = g == nullptr ? std::nullopt : g->valorFocado("ID_CT");
    if (!focado || !dm_.conexao) {
        prompt_.erro(kNenhumSelecionado);
        return;
    }
    const std::int64_t id = idDe(*focado);
    try {
        const std::optional<DocumentoGuardado> cte = cteGuardado(*dm_.conexao, id);
        // Without a stored XML there is nothing to show.
        if (!cte || (cte->pdf.empty() && cte->xml.empty())) return;
        if (!cte->pdf.empty()) {
            abreImpressaoGuardada(id, cte->pdf);
            return;
        }
        const ImpressaoDesenhada dacte = dacteDesenhado(*cte, logoPadrao(dm_.FilePath));
        mostraImpressao(prompt_, this, QStringLiteral("DACTE"), qtexto(cte->chave + "-dacte.pdf"),
                        dacte);
    } catch (const std::exception& e) {
        prompt_.erro(e.what());
    }
}

void JanelaPrincipal::removeImpressoesTemporarias() {
    std::error_code ec;
    for (const fs::path& arquivo : impressoesTemporarias_) fs::remove(arquivo, ec);
    impressoesTemporarias_.clear();
}

}  // namespace fiscora
