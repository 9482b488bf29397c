#pragma once
// The rows of one search read a page at a time in the order of the store's
// key, each page after the last key read. The grid's model reads its rows
// so, and a grouped grid each group's. No Qt here.

#include <string>
#include <string_view>
#include <vector>

#include "consulta_grade.h"
#include "db/conexao.h"

namespace fiscora {

class PaginasConsulta {
public:
    static constexpr int kTamanhoPagina = 200;

    PaginasConsulta() = default;
    explicit PaginasConsulta(ConsultaGrade consulta)
        : consulta_(std::move(consulta)), fim_(false) {}

    // The next page, not yet taken in (the model announces the rows first).
    // Throws ErroBanco.
    Resultado proxima(Conexao& conexao) const;
    // Takes a page in; a short page is the last one.
    void acrescenta(Resultado pagina);
    // No more pages will be read (the end, or a read that failed).
    void encerra() { fim_ = true; }
    bool fim() const { return fim_; }

    const ConsultaGrade& consulta() const { return consulta_; }
    int linhas() const { return static_cast<int>(linhas_.size()); }
    // The row's value of a result column (Nulo when the result has none).
    const Valor& valor(int linha, std::string_view campo) const;
    // false when there is no such row or column.
    bool defineValor(int linha, std::string_view campo, Valor valor);

private:
    int indice(std::string_view campo) const;

    ConsultaGrade consulta_;
    bool fim_ = true;
    std::vector<std::string> colunas_;  // upper case
    std::vector<std::vector<Valor>> linhas_;
};

}  // namespace fiscora
