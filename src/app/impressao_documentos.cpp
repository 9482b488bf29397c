#include "impressao_documentos.h"

#include <algorithm>
#include <memory>

#include "fiscal/cte.h"
#include "fiscal/nfe.h"
#include "report/dacte.h"
#include "report/danfe.h"

namespace fiscora {
namespace {

constexpr std::int64_t kSituacaoCancelada = 101;

std::optional<DocumentoGuardado> le(Conexao& conexao, const std::string& sql,
                                    const Parametros& parametros, const char* colunaPdf) {
    const Resultado r = conexao.consulta(sql, parametros);
    if (r.linhas.empty()) return std::nullopt;
    const auto& linha = r.linhas.front();
    DocumentoGuardado d;
    d.id = inteiroDe(linha[r.coluna("ID")]);
    d.chave = bytesDe(linha[r.coluna("NR_CHAVE")]);
    d.xml = bytesDe(linha[r.coluna("DF_XML")]);
    d.pdf = bytesDe(linha[r.coluna(colunaPdf)]);
    d.cancelado = inteiroDe(linha[r.coluna("SITUACAO")]) == kSituacaoCancelada;
    // Notes keep the cancellation's XML beside them; CT-e only their status.
    const auto can = std::find(r.colunas.begin(), r.colunas.end(), "DF_XMLCAN");
    if (can != r.colunas.end() &&
        !bytesDe(linha[static_cast<std::size_t>(can - r.colunas.begin())]).empty())
        d.cancelado = true;
    return d;
}

std::string sqlNota(Acervo lado, const char* condicao) {
    const std::string t = lado == Acervo::Entrada ? "snfetne" : "snfetns";
    return "SELECT n.id_nota ID, n.nr_chave, n.st_nfe SITUACAO, f.df_xml, f.df_danfe, f.df_xmlcan "
           "FROM " +
           t + " n LEFT JOIN " + t + "f f ON (f.id_nota = n.id_nota) WHERE " + condicao;
}

std::string sqlCte(const char* condicao) {
    return std::string(
               "SELECT c.id_ct ID, c.nr_chave, c.st_cte SITUACAO, f.df_xml, f.df_dacte "
               "FROM snfetct c LEFT JOIN snfetctf f ON (f.id_ct = c.id_ct) WHERE ") +
           condicao;
}

}  // namespace

std::optional<DocumentoGuardado> notaGuardada(Conexao& conexao, Acervo lado, std::int64_t id) {
    auto d = le(conexao, sqlNota(lado, "n.id_nota = :id"), {{"id", id}}, "DF_DANFE");
    if (d) d->saida = lado == Acervo::Saida;
    return d;
}

std::optional<DocumentoGuardado> notaGuardadaPorChave(Conexao& conexao, std::string_view chave) {
    for (const Acervo lado : {Acervo::Entrada, Acervo::Saida}) {
        auto d = le(conexao, sqlNota(lado, "n.nr_chave = :chave"), {{"chave", std::string(chave)}},
                    "DF_DANFE");
        if (d) {
            d->saida = lado == Acervo::Saida;
            return d;
        }
    }
    return std::nullopt;
}

std::optional<DocumentoGuardado> cteGuardado(Conexao& conexao, std::int64_t id) {
    return le(conexao, sqlCte("c.id_ct = :id"), {{"id", id}}, "DF_DACTE");
}

std::optional<DocumentoGuardado> cteGuardadoPorChave(Conexao& conexao, std::string_view chave) {
    return le(conexao, sqlCte("c.nr_chave = :chave"), {{"chave", std::string(chave)}}, "DF_DACTE");
}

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
    auto notas = leNFe(documento);
    if (notas.empty()) throw ErroImpressao("O XML guardado não é de uma NF-e.");
    DanfeGuardado d{std::move(notas.front()), {}};
    d.opcoes.logo = logo;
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
    if (!nota.pdf.empty()) return nota.pdf;
    const DanfeGuardado d = danfeGuardado(nota, logo);
    const QByteArray pdf = relatorio::danfePdf(d.nfe, d.opcoes);
    return {pdf.constData(), static_cast<std::size_t>(pdf.size())};
}

std::string pdfDacte(const DocumentoGuardado& cte, const std::filesystem::path& logo) {
    if (!cte.pdf.empty()) return cte.pdf;
    const DacteGuardado d = dacteGuardado(cte, logo);
    const QByteArray pdf = relatorio::dactePdf(d.cte, d.opcoes);
    return {pdf.constData(), static_cast<std::size_t>(pdf.size())};
}

}  // namespace fiscora
