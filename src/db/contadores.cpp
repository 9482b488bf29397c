/*
 * Reads the document counts for the system page and the two manifestation reminders, and puts the
 * reminders on the message bar. contaInformacoes runs contaLembretes first, which builds a fresh
 * ContagensInformacoes from one summing query over the entry notes. contaDocumentos then writes
 * the three table counts into that same struct. atualizaLembretes passes the struct's two reminder
 * counts to CatalogoMensagens, which shows or removes each message by its key.
 */
#include "db/contadores.h"

#include <charconv>
#include <string_view>
#include <variant>

namespace fiscora {
namespace {

// A SUM over no row is NULL, and engines without a native integer type for
// it (Oracle) hand it over as a decimal.
std::int64_t contagem(const Valor& valor) {
    if (const auto* n = std::get_if<std::int64_t>(&valor)) return *n;
    const std::string* texto = nullptr;
    if (const auto* d = std::get_if<Decimal>(&valor)) texto = &d->texto;
    if (const auto* s = std::get_if<std::string>(&valor)) texto = s;
    // Any alternative other than an integer, a Decimal or a string counts as 0, NULL included.
    if (texto == nullptr) return 0;
    std::string_view inteira(*texto);
    // Only the integer part is parsed, so "12.000" gives 12. With no '.', find returns npos and
    // substr keeps the whole text.
    inteira = inteira.substr(0, inteira.find('.'));
    std::int64_t n = 0;
    const auto [fim, erro] = std::from_chars(inteira.data(), inteira.data() + inteira.size(), n);
    // Text that is not wholly a number before the '.', or is empty there (".5"), throws instead of
    // being counted wrongly.
    if (erro != std::errc() || fim != inteira.data() + inteira.size()) {
        throw ErroBanco("A contagem de notas veio num formato inesperado: \"" + *texto + "\".");
    }
    return n;
}

void lembrete(CatalogoMensagens& catalogo, const char* chave, std::int64_t quantas,
              bool showMsgManif) {
    if (quantas == 0) {
        catalogo.removeMensagem(chave);
    } else {
        catalogo.exibeMensagem(chave, {std::to_string(quantas)}, showMsgManif);
    }
}

}  // namespace

std::string sqlLembretesManifestacao() {
    return "SELECT \n"
           "SUM(CASE WHEN snfetne.st_manifesto = 4 THEN 1 ELSE 0 END) AS QT_CONF, \n"
           "SUM(CASE WHEN snfetne.st_manifesto = 0 THEN 1 ELSE 0 END) AS QT_MANIF \n"
           "FROM snfetne \n"
           "WHERE dt_emissao >= :dt_emissao\n"
           "  AND snfetne.st_nfe = 100\n"
           // The rows the sums count, and no others: the index on status,
           // manifestation and issue date then reads only them.
           "  AND snfetne.st_manifesto IN (0, 4)";
}

ContagensInformacoes contaInformacoes(Conexao& conexao, std::chrono::year_month_day hoje) {
    ContagensInformacoes c = contaLembretes(conexao, hoje);
    contaDocumentos(conexao, c);
    return c;
}

void contaDocumentos(Conexao& conexao, ContagensInformacoes& c) {
    c.entradas = conexao.inteiro("SELECT count(*) FROM snfetne");
    c.saidas = conexao.inteiro("SELECT count(*) FROM snfetns");
    c.conhecimentos = conexao.inteiro("SELECT count(*) FROM snfetct");
}

ContagensInformacoes contaLembretes(Conexao& conexao, std::chrono::year_month_day hoje) {
    ContagensInformacoes c;
    // The window starts 180 days before `hoje`. Working in sys_days days carries the subtraction
    // across month and year boundaries.
    const std::chrono::year_month_day desde{std::chrono::sys_days{hoje} -
                                            std::chrono::days{kDiasLembreteManifestacao}};
    const Resultado r =
        conexao.consulta(sqlLembretesManifestacao(), {{"dt_emissao", dataHoraDoDia(desde)}});
    // An aggregate query yields one row; if none comes back, the guard leaves both counts at 0.
    if (!r.linhas.empty()) {
        c.qtConf = contagem(r.linhas.front().at(r.coluna("QT_CONF")));
        c.qtManif = contagem(r.linhas.front().at(r.coluna("QT_MANIF")));
    }
    return c;
}

void atualizaLembretes(CatalogoMensagens& catalogo, const ContagensInformacoes& contagens,
                       bool showMsgManif) {
    lembrete(catalogo, kMsgConfirmaOperacao, contagens.qtConf, showMsgManif);
    lembrete(catalogo, kMsgSemManifestacao, contagens.qtManif, showMsgManif);
}

}  // namespace fiscora
