#pragma once
// Short ways to the generator options the tests use most.

#include <string>
#include <vector>

#include "gerador_documentos.h"

namespace fiscora::teste {

using gerador::DocumentoGerado;
using gerador::OpcoesCTe;
using gerador::OpcoesEvento;
using gerador::OpcoesNFe;

inline OpcoesNFe nfeComItens(int itens) {
    OpcoesNFe opcoes;
    opcoes.itens = itens;
    return opcoes;
}

inline OpcoesCTe cteLevando(std::vector<std::string> chaves, int tomador = 0) {
    OpcoesCTe opcoes;
    opcoes.chavesNFe = std::move(chaves);
    opcoes.tomador = tomador;
    return opcoes;
}

// An event of the note, quoting its protocol.
inline OpcoesEvento eventoDa(const DocumentoGerado& nota) {
    OpcoesEvento opcoes;
    opcoes.chaveNFe = nota.chave;
    opcoes.protocoloNFe = nota.protocolo;
    return opcoes;
}

}  // namespace fiscora::teste
