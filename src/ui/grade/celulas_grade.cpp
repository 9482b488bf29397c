/*
 * Turns stored values into cell text, alignment and row background. textoValor formats by column
 * type and falls back to the plain text when a typed formatter cannot apply. textoCelula adds the
 * computed days-to-confirm column from four fields of the row. fundoDaLinha hands the row's status
 * and FG_EXP to CoresGrade. Both templates are instantiated explicitly for PaginasConsulta and
 * LinhasConsulta, the only row stores the header's declarations can be used with.
 */
#include "celulas_grade.h"

#include <QBrush>
#include <limits>
#include <string>

#include "consulta/consulta_grade.h"
#include "consulta/formatos.h"
#include "intake/exclusao_nota.h"
#include "ui/comum/texto_qt.h"

namespace fiscora {
namespace {

std::optional<DataHora> dataDe(const Valor& v) {
    if (const auto* d = std::get_if<DataHora>(&v)) return *d;
    return std::nullopt;
}

// Missing values, and values outside the int range, give semValor; a stored 3000000000 yields
// semValor rather than a wrapped number.
int inteiroOu(const Valor& v, int semValor) {
    const auto n = inteiroDoValor(v);
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) {
        return semValor;
    }
    return static_cast<int>(*n);
}

}  // namespace

QString textoValor(const ColunaGrade& c, const Valor& v) {
    if (std::holds_alternative<Nulo>(v)) {
        // A status table may name what no value means.
        if (c.tipo == TipoColunaGrade::Situacao && c.situacoes != nullptr) {
            // A NULL status is looked up as the empty code.
            return qtexto(textoSituacao(*c.situacoes, ""));
        }
        return {};
    }
    switch (c.tipo) {
        case TipoColunaGrade::Cnpj:
            return qtexto(cnpjVisivel(textoSimples(v)));
        case TipoColunaGrade::Moeda:
            // Money text the formatter cannot read is shown as stored.
            return qtexto(formataMoeda(textoSimples(v)).value_or(textoSimples(v)));
        case TipoColunaGrade::Data:
            // A date column holding something other than a date falls through to the plain text
            // below.
            if (const auto d = dataDe(v)) return qtexto(formataDataGrade(*d));
            break;
        case TipoColunaGrade::Hora:
            if (const auto d = dataDe(v)) return qtexto(formataHoraGrade(*d));
            break;
        case TipoColunaGrade::Situacao:
            if (c.situacoes != nullptr) return qtexto(textoSituacao(*c.situacoes, textoSimples(v)));
            break;
        default:
            break;
    }
    return qtexto(textoSimples(v));
}

template <typename Linhas>
QString textoCelula(const ColunaGrade& c, const Linhas& linhas, int linha,
                    std::chrono::year_month_day hoje) {
    if (c.tipo == TipoColunaGrade::DiasConfirmacao) {
        // An unreadable ST_MANIFESTO2 counts as -1 and an unreadable ST_NFE as 0; dates that are
        // not dates pass as absent.
        const auto dias = diasParaConfirmar(inteiroOu(linhas.valor(linha, "ST_MANIFESTO2"), -1),
                                            dataDe(linhas.valor(linha, "DT_CIENCIA")),
                                            dataDe(linhas.valor(linha, "DT_EMISSAO")),
                                            inteiroOu(linhas.valor(linha, "ST_NFE"), 0), hoje);
        // When no count can be computed the cell is empty.
        return dias ? QString::number(*dias) : QString();
    }
    return textoValor(c, linhas.valor(linha, c.campo));
}

QVariant alinhamentoCelula(const ColunaGrade& c) {
    if (c.tipo == TipoColunaGrade::Moeda || c.tipo == TipoColunaGrade::Inteiro ||
        c.tipo == TipoColunaGrade::DiasConfirmacao) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

template <typename Linhas>
QVariant fundoDaLinha(const std::optional<CoresGrade>& cores, const DefinicaoGrade& definicao,
                      const Linhas& linhas, int linha) {
    // Without colours or a status field the view's default background stays.
    if (!cores || definicao.campoSituacao.empty()) return {};
    const auto cor = cores->fundo(textoSimples(linhas.valor(linha, definicao.campoSituacao)),
                                  textoSimples(linhas.valor(linha, "FG_EXP")),
                                  definicao.situacoesNaoVerificadas, definicao.situacoesCanceladas);
    if (cor) return QBrush(*cor);
    return {};
}

// These explicit instantiations let the templates stay defined here instead of in the header.
template QString textoCelula(const ColunaGrade&, const PaginasConsulta&, int,
                             std::chrono::year_month_day);
template QString textoCelula(const ColunaGrade&, const LinhasConsulta&, int,
                             std::chrono::year_month_day);
template QVariant fundoDaLinha(const std::optional<CoresGrade>&, const DefinicaoGrade&,
                               const PaginasConsulta&, int);
template QVariant fundoDaLinha(const std::optional<CoresGrade>&, const DefinicaoGrade&,
                               const LinhasConsulta&, int);

}  // namespace fiscora
