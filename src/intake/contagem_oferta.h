#pragma once
// The tally of a run's files by outcome (filed, already on file, not
// recognised, failed) and the one line that sums it up, which every front
// end prints at the end of a folder run or an import.

#include <string>

#include "intake/oferta.h"
#include "intake/trata_arquivo.h"

namespace fiscora {

struct ContagemOferta {
    int importados = 0;
    int existentes = 0;
    int naoReconhecidos = 0;
    int falhas = 0;

    void registra(const ResultadoOferta& resultado);
    // A folder run's final word on one file (EventosPasta::aoConcluirArquivo):
    // the run may offer a file more than once before its outcome is known.
    void registra(const SituacaoArquivo& situacao);
    int total() const { return importados + existentes + naoReconhecidos + falhas; }
    // "7 arquivo(s): 6 processado(s), 0 já existente(s), 1 não reconhecido(s), 0 com erro."
    std::string resumo() const;
};

// `oferta`, counting each outcome into `contagem`, which must outlive it; a
// failure is counted and passed on. For single offers (an import); a folder
// run counts through EventosPasta::aoConcluirArquivo instead.
Oferta contaOferta(Oferta oferta, ContagemOferta& contagem);

}  // namespace fiscora
