/*
 * Holds the rows of a grid query in pages read on demand, keeping a limited number of pages and
 * dropping those farthest from the rows wanted. A page is read after or before a neighbouring page
 * held in memory, using the key and order values of that neighbour's edge row. Otherwise it is
 * read by skipping rows from the nearer end of the result. Column names come from the first result
 * read and are kept uppercased. Rows not read are empty vectors, which valor and defineValor treat
 * as absent.
 */
#include "linhas_consulta.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <type_traits>

#include "core/texto.h"

namespace fiscora {
namespace {

// Returned by reference for any value not held, so it must outlive every call.
const Valor kNulo = Nulo{};

}  // namespace

// At least one page is always kept, even for a zero or negative paginasGuardadas.
LinhasConsulta::LinhasConsulta(ConsultaGrade consulta, std::int64_t total, int paginasGuardadas)
    : consulta_(std::move(consulta)),
      total_(linhasDaContagem(total)),
      guardadas_(std::max(paginasGuardadas, 1)) {}

int LinhasConsulta::linhasDaContagem(std::int64_t total) {
    // A negative count gives 0 rows and a count beyond int gives INT_MAX, so row numbers always
    // fit in int.
    return static_cast<int>(std::clamp<std::int64_t>(total, 0, std::numeric_limits<int>::max()));
}

void LinhasConsulta::defineTotal(std::int64_t total) {
    total_ = linhasDaContagem(total);
}

int LinhasConsulta::tamanho(int pagina) const {
    // The last page may be short and pages past the end have size 0. With 250 rows in pages of
    // 100, page 2 has 50 rows and page 3 none.
    return std::clamp(total_ - inicio(pagina), 0, kTamanhoPagina);
}

bool LinhasConsulta::lida(int linha) const {
    return linha >= 0 && linha < total_ && paginas_.contains(linha / kTamanhoPagina);
}

std::vector<std::pair<int, int>> LinhasConsulta::le(Conexao& conexao, int primeira, int ultima) {
    // The range is clamped to the result, so an empty result or a range past its end returns no
    // ranges.
    primeira = std::max(primeira, 0);
    ultima = std::min(ultima, total_ - 1);
    std::vector<std::pair<int, int>> lidas;
    if (primeira > ultima) return lidas;
    const int de = primeira / kTamanhoPagina;
    const int ate = ultima / kTamanhoPagina;
    // From the end backwards when only the end is anchored (a jump to the
    // last rows): each page then follows the one read before it.
    const bool ancoradoNoInicio = de == 0 || paginas_.contains(de - 1);
    // The end is anchored when the last wanted page reaches the last row or when the page after it
    // is held.
    const bool ancoradoNoFim = inicio(ate) + tamanho(ate) == total_ || paginas_.contains(ate + 1);
    const bool paraTras = !ancoradoNoInicio && ancoradoNoFim;
    for (int i = 0; i <= ate - de; ++i) {
        const int pagina = paraTras ? ate - i : de + i;
        // Pages already held are not read again, so only the rows newly read are reported.
        if (paginas_.contains(pagina)) continue;
        lePagina(conexao, pagina);
        lidas.emplace_back(inicio(pagina), inicio(pagina) + tamanho(pagina) - 1);
    }
    // Dropping waits until every page is read, because lePagina takes its key from neighbouring
    // pages still in memory and ordem points into them.
    descartaLonge(de, ate);
    // Backward reading collects the ranges in descending order.
    std::sort(lidas.begin(), lidas.end());
    // Adjacent pages are one range.
    std::vector<std::pair<int, int>> juntas;
    for (const auto& faixa : lidas) {
        if (!juntas.empty() && juntas.back().second + 1 == faixa.first) {
            juntas.back().second = faixa.second;
        } else {
            juntas.push_back(faixa);
        }
    }
    return juntas;
}

bool LinhasConsulta::marco(const Linha& linha, std::vector<Valor>& chave, const Valor*& ordem,
                           bool& ordemNula) const {
    // An empty row was never filled and cannot anchor a page.
    if (linha.empty()) return false;
    std::vector<int> colunas = {indice(consulta_.campoChave)};
    for (const auto& p : consulta_.restoDaChave) colunas.push_back(indice(p.campo));
    std::vector<Valor> valores;
    for (const int c : colunas) {
        // Before the first page is read colunas_ is empty and every index is -1, so no page can be
        // anchored yet.
        if (c < 0) return false;
        valores.push_back(linha[static_cast<std::size_t>(c)]);
    }
    ordem = nullptr;
    ordemNula = false;
    if (consulta_.ordem) {
        const int c = indice(consulta_.ordem->campo);
        if (c < 0) return false;
        ordem = &linha[static_cast<std::size_t>(c)];
        // A NULL order value is passed on as the ordemNula flag with ordem left null, and
        // sqlPagina receives that flag separately.
        ordemNula = std::holds_alternative<Nulo>(*ordem);
        if (ordemNula) ordem = nullptr;
    }
    chave = std::move(valores);
    return true;
}

void LinhasConsulta::lePagina(Conexao& conexao, int pagina) {
    const int n = tamanho(pagina);
    if (n <= 0) return;
    using Sentido = ConsultaGrade::Sentido;
    Sentido sentido = Sentido::Direto;
    std::vector<Valor> chave;
    const Valor* ordem = nullptr;
    bool ordemNula = false;
    std::optional<std::int64_t> salto;
    const auto antes = paginas_.find(pagina - 1);
    const auto depois = paginas_.find(pagina + 1);
    if (pagina == 0) {
        // From the first row.
    } else if (antes != paginas_.end() &&
               marco(antes->second.linhas.back(), chave, ordem, ordemNula)) {
        // After the page before it.
    } else if (depois != paginas_.end() &&
               marco(depois->second.linhas.front(), chave, ordem, ordemNula)) {
        // The page is read backwards from the first row of the page after it.
        sentido = Sentido::Inverso;
    } else if (inicio(pagina) + n == total_) {
        sentido = Sentido::Inverso;  // from the last row
    } else {
        // By its position, counted from the nearer end: the engine walks
        // past every row it leaves out.
        const int antesDela = inicio(pagina);
        const int depoisDela = total_ - inicio(pagina) - n;
        // For example, a page of 50 rows starting at row 900 of 1000 skips 50 rows from the end
        // and is read backwards, rather than skipping 900 from the start.
        if (depoisDela < antesDela) sentido = Sentido::Inverso;
        salto = std::min(antesDela, depoisDela);
    }
    Resultado r = conexao.consulta(
        consulta_.sqlPagina(conexao.tipo(), !chave.empty(), ordemNula, sentido, salto.has_value()),
        consulta_.parametrosPagina(chave, n, ordem, salto));
    if (colunas_.empty()) {
        for (const auto& c : r.colunas) colunas_.push_back(maiusculas(c));
    }
    Pagina nova;
    nova.linhas.resize(static_cast<std::size_t>(n));
    // A result shorter than expected leaves the remaining rows empty: at the front of the page
    // when read backwards, at the back otherwise.
    const std::size_t m = std::min(r.linhas.size(), static_cast<std::size_t>(n));
    if (sentido == Sentido::Inverso) {
        // Read last first: the page ends with the first row read.
        for (std::size_t i = 0; i < m; ++i) {
            nova.linhas[static_cast<std::size_t>(n) - 1 - i] = std::move(r.linhas[i]);
        }
    } else {
        std::move(r.linhas.begin(), r.linhas.begin() + static_cast<std::ptrdiff_t>(m),
                  nova.linhas.begin());
    }
    // lidas counts the rows actually filled, and lidas_ sums it over held pages. descartaLonge
    // subtracts it again.
    nova.lidas = static_cast<int>(m);
    lidas_ += nova.lidas;
    paginas_.emplace(pagina, std::move(nova));
}

void LinhasConsulta::descartaLonge(int de, int ate) {
    while (static_cast<int>(paginas_.size()) > guardadas_) {
        // The farther of the first and the last page held.
        const auto primeira = paginas_.begin();
        const auto ultima = std::prev(paginas_.end());
        // The distance from the wanted range decides, and a tie drops the first page. With pages 0
        // to 5 held, 3 to keep and pages 4 to 5 wanted, pages 0, 1 and 2 are dropped.
        const auto longe = (de - primeira->first) >= (ultima->first - ate) ? primeira : ultima;
        // Wanted pages are never dropped, even when they outnumber guardadas_.
        if (longe->first >= de && longe->first <= ate) break;  // all wanted
        lidas_ -= longe->second.lidas;
        paginas_.erase(longe);
    }
}

int LinhasConsulta::indice(std::string_view campo) const {
    for (std::size_t i = 0; i < colunas_.size(); ++i) {
        // Names are compared exactly with the uppercased column names, so campo must be uppercase
        // to be found.
        if (colunas_[i] == campo) return static_cast<int>(i);
    }
    return -1;
}

template <typename Paginas>
auto* LinhasConsulta::acha(Paginas& paginas, int linha, int total) {
    using L = std::conditional_t<std::is_const_v<Paginas>, const Linha, Linha>;
    L* achada = nullptr;
    if (linha < 0 || linha >= total) return achada;
    const auto p = paginas.find(linha / kTamanhoPagina);
    if (p == paginas.end()) return achada;
    L& l = p->second.linhas[static_cast<std::size_t>(linha % kTamanhoPagina)];
    // A row left empty by a short read counts as not found.
    if (!l.empty()) achada = &l;
    return achada;
}

const Valor& LinhasConsulta::valor(int linha, std::string_view campo) const {
    const Linha* l = acha(paginas_, linha, total_);
    const int i = indice(campo);
    // A missing row or an unknown column gives the shared NULL value.
    if (l == nullptr || i < 0) return kNulo;
    return (*l)[static_cast<std::size_t>(i)];
}

bool LinhasConsulta::defineValor(int linha, std::string_view campo, Valor valor) {
    Linha* l = acha(paginas_, linha, total_);
    const int i = indice(campo);
    // The call fails for rows not held, empty rows and unknown columns. Otherwise the value is
    // written only to the rows held in memory.
    if (l == nullptr || i < 0) return false;
    (*l)[static_cast<std::size_t>(i)] = std::move(valor);
    return true;
}

}  // namespace fiscora
