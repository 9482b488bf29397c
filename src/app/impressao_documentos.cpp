/*
 * Loads stored notes and CT-e for printing and builds their DANFE or DACTE. guardado turns a
 * stored row into a DocumentoGuardado and decides whether it counts as cancelled. danfeGuardado
 * and dacteGuardado parse the XML and take its first document; the drawn printouts share that one
 * parse between their closures, and the PDF functions return stored bytes before parsing anything.
 */
#include "impressao_documentos.h"

#include <memory>

#include "db/documentos_guardados.h"
#include "fiscal/cte.h"
#include "fiscal/nfe.h"
#include "report/dacte.h"
#include "report/danfe.h"

namespace fiscora {
namespace {

// The stored status value that guardado treats as cancelled.
constexpr std::int64_t kSituacaoCancelada = 101;

// An empty lookup passes through as nullopt; the strings are moved out of the optional taken by
// value.
std::optional<DocumentoGuardado> guardado(std::optional<ArquivosImpressao> arquivos,
                                          Acervo acervo) {
    if (!arquivos) return std::nullopt;
    DocumentoGuardado d;
    d.id = arquivos->id;
    // saida is true only for the exit store, never for entries or CT-e.
    d.saida = acervo == Acervo::Saida;
    d.chave = std::move(arquivos->chave);
    d.xml = std::move(arquivos->xml);
    d.pdf = std::move(arquivos->pdf);
    // Notes keep the cancellation's XML beside them; CT-e only their status.
    d.cancelado = arquivos->situacao == kSituacaoCancelada || !arquivos->xmlCancelamento.empty();
    return d;
}

}  // namespace

std::optional<DocumentoGuardado> notaGuardada(Conexao& conexao, Acervo lado, std::int64_t id) {
    return guardado(arquivosParaImpressao(conexao, lado, id), lado);
}

std::optional<DocumentoGuardado> notaGuardadaPorChave(Conexao& conexao, std::string_view chave) {
    // Entries are searched first, so a key found in both stores returns the entry.
    for (const Acervo lado : {Acervo::Entrada, Acervo::Saida}) {
        if (auto d = guardado(arquivosParaImpressaoPorChave(conexao, lado, chave), lado)) return d;
    }
    return std::nullopt;
}

std::optional<DocumentoGuardado> cteGuardado(Conexao& conexao, std::int64_t id) {
    return guardado(arquivosParaImpressao(conexao, Acervo::CTe, id), Acervo::CTe);
}

std::optional<DocumentoGuardado> cteGuardadoPorChave(Conexao& conexao, std::string_view chave) {
    return guardado(arquivosParaImpressaoPorChave(conexao, Acervo::CTe, chave), Acervo::CTe);
}

// For example, an entry note, or an exit note with LogoMarca empty, with pastaPrograma "/opt/f"
// gets "/opt/f/Report/logo.bmp".
std::filesystem::path logoDanfe(const Configuracao& config, const std::string& pastaPrograma,
                                bool saida) {
    if (saida && !config.Exporta.LogoMarca.empty()) return config.Exporta.LogoMarca;
    return logoPadrao(pastaPrograma);
}

std::filesystem::path logoPadrao(const std::string& pastaPrograma) {
    return std::filesystem::path(pastaPrograma) / "Report" / "logo.bmp";
}

namespace {

struct DanfeGuardado {
    NFe nfe;
    relatorio::OpcoesDanfe opcoes;
};

DanfeGuardado danfeGuardado(const DocumentoGuardado& nota, const std::filesystem::path& logo) {
    if (nota.xml.empty()) throw ErroImpressao("XML da NFe não existe.");
    const DocumentoXml documento = DocumentoXml::analisa(nota.xml);
    // Only the first NF-e read from the XML is drawn.
    auto notas = leNFe(documento);
    if (notas.empty()) throw ErroImpressao("O XML guardado não é de uma NF-e.");
    DanfeGuardado d{std::move(notas.front()), {}};
    d.opcoes.logo = logo;
    // Cancelled when either the stored record says so or the XML itself carries a cancellation.
    d.opcoes.cancelada = nota.cancelado || nfeCanceladaNoArquivo(documento);
    return d;
}

struct DacteGuardado {
    CTe cte;
    relatorio::OpcoesDacte opcoes;
};

DacteGuardado dacteGuardado(const DocumentoGuardado& cte, const std::filesystem::path& logo) {
    if (cte.xml.empty()) throw ErroImpressao("XML do CTe não existe.");
    const DocumentoXml documento = DocumentoXml::analisa(cte.xml);
    auto conhecimentos = leCTe(documento);
    if (conhecimentos.empty()) throw ErroImpressao("O XML guardado não é de um CT-e.");
    DacteGuardado d{std::move(conhecimentos.front()), {}};
    d.opcoes.logo = logo;
    d.opcoes.cancelado = cte.cancelado || cteCanceladoNoArquivo(documento);
    return d;
}

}  // namespace

ImpressaoDesenhada danfeDesenhado(const DocumentoGuardado& nota,
                                  const std::filesystem::path& logo) {
    // The parse is held by a shared pointer to const and copied into both closures, so it is read
    // once and the closures stay usable after nota is gone.
    auto d = std::make_shared<const DanfeGuardado>(danfeGuardado(nota, logo));
    return {
        [d](QPagedPaintDevice& destino) { relatorio::desenhaDanfe(destino, d->nfe, d->opcoes); },
        [d](const std::filesystem::path& arquivo) {
            relatorio::gravaDanfePdf(d->nfe, d->opcoes, arquivo);
        }};
}

ImpressaoDesenhada dacteDesenhado(const DocumentoGuardado& cte, const std::filesystem::path& logo) {
    auto d = std::make_shared<const DacteGuardado>(dacteGuardado(cte, logo));
    return {
        [d](QPagedPaintDevice& destino) { relatorio::desenhaDacte(destino, d->cte, d->opcoes); },
        [d](const std::filesystem::path& arquivo) {
            relatorio::gravaDactePdf(d->cte, d->opcoes, arquivo);
        }};
}

std::string pdfDanfe(const DocumentoGuardado& nota, const std::filesystem::path& logo) {
    // A stored PDF is returned as it is, without reading the XML, and the logo is not used then.
    if (!nota.pdf.empty()) return nota.pdf;
    const DanfeGuardado d = danfeGuardado(nota, logo);
    const QByteArray pdf = relatorio::danfePdf(d.nfe, d.opcoes);
    // The bytes are copied with an explicit size, so zero bytes inside the PDF are kept.
    return {pdf.constData(), static_cast<std::size_t>(pdf.size())};
}

std::string pdfDacte(const DocumentoGuardado& cte, const std::filesystem::path& logo) {
    if (!cte.pdf.empty()) return cte.pdf;
    const DacteGuardado d = dacteGuardado(cte, logo);
    const QByteArray pdf = relatorio::dactePdf(d.cte, d.opcoes);
    return {pdf.constData(), static_cast<std::size_t>(pdf.size())};
}

}  // namespace fiscora
