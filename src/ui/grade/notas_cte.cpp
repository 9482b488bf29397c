/*
 * Fills the CT-e grid's note-number column and builds the grid's second level from the notes
 * referenced by a page of rows. Both paths use leNotas, which finds the smallest and largest ID_CT
 * among the rows, reads that one ID range with leReferenciasCTe and groups the result by CT-e.
 * Each row then looks up its own ID in that map. preencheNotasCTe writes one joined text per row,
 * while detalheNotasCTe returns a reader that yields one LinhasDetalhe per row, which is empty
 * where the CT-e has no notes.
 */
#include "notas_cte.h"

#include <algorithm>
#include <map>

#include "consulta/formatos.h"
#include "db/referencias_cte.h"
#include "ui/comum/texto_qt.h"
#include "ui/grade/celulas_grade.h"

namespace fiscora {
namespace {

// A row whose ID_CT is not an integer, such as a null, reads as 0 here, and that 0 also takes part
// in the range computed below.
std::int64_t idCTe(const ModeloConsulta& modelo, int linha) {
    const Valor& v = modelo.valor(linha, "ID_CT");
    return std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : 0;
}

// The notes of the CT-e of the rows, by ID_CT, each CT-e's in sequence.
std::map<std::int64_t, std::vector<ReferenciaCTe>> leNotas(Conexao& conexao,
                                                           const ModeloConsulta& modelo,
                                                           int primeira, int ultima) {
    // Example: rows with IDs 7, 3 and 9 give menor 3 and maior 9, so one read covers all three;
    // IDs in between that belong to no row come back too but are never looked up.
    std::int64_t menor = idCTe(modelo, primeira);
    std::int64_t maior = menor;
    for (int linha = primeira + 1; linha <= ultima; ++linha) {
        menor = std::min(menor, idCTe(modelo, linha));
        maior = std::max(maior, idCTe(modelo, linha));
    }
    std::map<std::int64_t, std::vector<ReferenciaCTe>> notas;
    // push_back keeps the order in which leReferenciasCTe returns the references, and that order
    // becomes each CT-e's own order.
    for (auto& r : leReferenciasCTe(conexao, menor, maior)) notas[r.idCt].push_back(std::move(r));
    return notas;
}

}  // namespace

void preencheNotasCTe(Conexao& conexao, ModeloConsulta& modelo, int primeira, int ultima) {
    const std::map<std::int64_t, std::vector<ReferenciaCTe>> notas =
        leNotas(conexao, modelo, primeira, ultima);
    for (int linha = primeira; linha <= ultima; ++linha) {
        const auto i = notas.find(idCTe(modelo, linha));
        // A row whose CT-e has no referenced note keeps whatever NOTAS value it had.
        if (i == notas.end()) continue;
        std::string texto;
        for (const ReferenciaCTe& r : i->second) {
            const std::string numero = numeroNotaDaChave(r.chave);
            // Each number goes in front of the text built so far, so the last reference comes
            // first: numbers 10, 11 and 12 give "12 / 11 / 10".
            texto = texto.empty() ? numero : numero + " / " + texto;
        }
        modelo.defineValor(linha, "NOTAS", texto);
    }
}

DetalheGrade detalheNotasCTe(Conexao& conexao) {
    DetalheGrade detalhe;
    detalhe.colunas = colunasNotasCTe();
    // The lambda keeps a reference to conexao, so the connection must outlive the returned
    // DetalheGrade.
    detalhe.le = [&conexao](const ModeloConsulta& modelo, int primeira, int ultima) {
        const auto notas = leNotas(conexao, modelo, primeira, ultima);
        const auto& colunas = colunasNotasCTe();
        std::vector<LinhasDetalhe> linhas;
        for (int linha = primeira; linha <= ultima; ++linha) {
            // The entry is added before the lookup, so entry i of the result always belongs to row
            // primeira + i, even for a CT-e without notes.
            LinhasDetalhe& doCTe = linhas.emplace_back();
            const auto i = notas.find(idCTe(modelo, linha));
            if (i == notas.end()) continue;
            for (const ReferenciaCTe& r : i->second) {
                // The first three fields go through their column's formatting; the key and the
                // number taken from it are shown as plain text.
                doCTe.push_back({textoValor(colunas[0], r.sqNota), textoValor(colunas[1], r.idNota),
                                 textoValor(colunas[2], r.tpNota), qtexto(r.chave),
                                 qtexto(numeroNotaDaChave(r.chave))});
            }
        }
        return linhas;
    };
    return detalhe;
}

}  // namespace fiscora
