#pragma once
// The rows of one search by their position, for a grid that spans them all
// (its scrollbar reaches the last row the count gives) but reads only the
// pages that come into view. A page is read after the last key of the page
// before it, or before the first key of the page after it (the other way
// round), or from the last row backwards when it is the last page; a page
// with no neighbour read is read by its position, from whichever end is
// nearer. No Qt here.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "consulta_grade.h"
#include "db/conexao.h"

namespace fiscora {

class LinhasConsulta {
public:
    static constexpr int kTamanhoPagina = 200;
    // Pages held at most (a row of notes takes a few kilobytes): past them,
    // the pages farthest from the last ones read are let go, and read again
    // if they come back into view.
    static constexpr int kPaginasGuardadas = 250;

    LinhasConsulta() = default;
    // `total`: the rows the search's count gave (the grid shows that many).
    LinhasConsulta(ConsultaGrade consulta, std::int64_t total,
                   int paginasGuardadas = kPaginasGuardadas);

    const ConsultaGrade& consulta() const { return consulta_; }
    int total() const { return total_; }
    // The count, once known: a search opens on its first page alone, and is
    // counted after it is on screen. Pages read keep their rows; rows past
    // the new total are no longer shown.
    void defineTotal(std::int64_t total);
    // A count as the number of rows a grid can span.
    static int linhasDaContagem(std::int64_t total);
    // Rows read and held.
    int lidas() const { return lidas_; }
    bool lida(int linha) const;

    // Reads every page of the rows `primeira` to `ultima` not read yet, and
    // returns the ranges of rows read, in order. A page comes back shorter
    // when rows left the store since the count; its missing rows stay empty.
    // Throws ErroBanco (the pages read before the failure are kept).
    std::vector<std::pair<int, int>> le(Conexao& conexao, int primeira, int ultima);

    // The row's value of a result column (Nulo for a row not read, or a
    // column the result has not).
    const Valor& valor(int linha, std::string_view campo) const;
    // false when the row was not read or there is no such column.
    bool defineValor(int linha, std::string_view campo, Valor valor);

private:
    using Linha = std::vector<Valor>;  // empty: not on file any more
    struct Pagina {
        std::vector<Linha> linhas;
        int lidas = 0;  // rows that came back
    };

    int inicio(int pagina) const { return pagina * kTamanhoPagina; }
    int tamanho(int pagina) const;
    void lePagina(Conexao& conexao, int pagina);
    void descartaLonge(int de, int ate);
    // The values of a row's whole key and of the order's column, to read
    // after or before it; false when the row has none of them.
    bool marco(const Linha& linha, std::vector<Valor>& chave, const Valor*& ordem,
               bool& ordemNula) const;
    void colunasDe(const Resultado& resultado);
    // The row when its page was read and the row came back; null otherwise.
    template <typename Paginas>
    static auto* acha(Paginas& paginas, int linha, int total);
    int indice(std::string_view campo) const;

    ConsultaGrade consulta_;
    int total_ = 0;
    int guardadas_ = kPaginasGuardadas;
    int lidas_ = 0;
    std::map<int, Pagina> paginas_;
    std::vector<std::string> colunas_;  // upper case
};

}  // namespace fiscora
