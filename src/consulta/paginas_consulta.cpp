/*
 * Reads a search's rows page by page after the last key held. proxima builds the next page's query
 * from the last row held without changing any state, and acrescenta appends the result, so the
 * caller can announce the new rows between the two calls. Columns are found by their upper-case
 * result names.
 */
#include "paginas_consulta.h"

#include "core/texto.h"

namespace fiscora {
namespace {

// A static Nulo, so valor can return a reference that outlives the call when the row or column is
// missing.
const Valor kNulo = Nulo{};

}  // namespace

Resultado PaginasConsulta::proxima(Conexao& conexao) const {
    // The last row's key, every part of it; none before the first page.
    std::vector<Valor> ultima;
    if (!linhas_.empty()) {
        // The key's parts are taken as campoChave first, then each restoDaChave field in turn; a
        // part absent from the result empties the key, and the page is read as a first page.
        std::vector<int> colunas = {indice(consulta_.campoChave)};
        for (const auto& p : consulta_.restoDaChave) colunas.push_back(indice(p.campo));
        for (const int c : colunas) {
            if (c < 0) {
                ultima.clear();
                break;
            }
            ultima.push_back(linhas_.back()[static_cast<std::size_t>(c)]);
        }
    }
    // With a sorted column, the last row's value of it too.
    const Valor* ultimaOrdem = nullptr;
    bool ordemNula = false;
    if (consulta_.ordem && !ultima.empty()) {
        const int c = indice(consulta_.ordem->campo);
        if (c < 0) {
            ultima.clear();
        } else {
            ultimaOrdem = &linhas_.back()[static_cast<std::size_t>(c)];
            // A NULL order value is not passed as a parameter: ordemNula tells sqlPagina instead,
            // and ultimaOrdem stays null.
            ordemNula = std::holds_alternative<Nulo>(*ultimaOrdem);
            if (ordemNula) ultimaOrdem = nullptr;
        }
    }
    return conexao.consulta(consulta_.sqlPagina(conexao.tipo(), !ultima.empty(), ordemNula),
                            consulta_.parametrosPagina(ultima, kTamanhoPagina, ultimaOrdem));
}

void PaginasConsulta::acrescenta(Resultado pagina) {
    // Column names are taken from the first page only; later pages of the same query are not
    // checked against them.
    if (linhas_.empty()) {
        colunas_.clear();
        for (const auto& c : pagina.colunas) colunas_.push_back(maiusculas(c));
    }
    // A page of 137 rows ends the search; a full last page of 200 ends it only when the next read
    // returns fewer, possibly none.
    if (pagina.linhas.size() < static_cast<std::size_t>(kTamanhoPagina)) fim_ = true;
    linhas_.insert(linhas_.end(), std::make_move_iterator(pagina.linhas.begin()),
                   std::make_move_iterator(pagina.linhas.end()));
}

int PaginasConsulta::indice(std::string_view campo) const {
    for (std::size_t i = 0; i < colunas_.size(); ++i) {
        // Exact comparison, so callers must pass the name in upper case, as colunas_ holds it.
        if (colunas_[i] == campo) return static_cast<int>(i);
    }
    return -1;
}

const Valor& PaginasConsulta::valor(int linha, std::string_view campo) const {
    const int i = indice(campo);
    if (i < 0 || linha < 0 || linha >= linhas()) return kNulo;
    return linhas_[static_cast<std::size_t>(linha)][static_cast<std::size_t>(i)];
}

bool PaginasConsulta::defineValor(int linha, std::string_view campo, Valor novo) {
    const int i = indice(campo);
    if (i < 0 || linha < 0 || linha >= linhas()) return false;
    linhas_[static_cast<std::size_t>(linha)][static_cast<std::size_t>(i)] = std::move(novo);
    return true;
}

}  // namespace fiscora
