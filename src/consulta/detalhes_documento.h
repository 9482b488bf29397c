#pragma once
// What the detail views read: one document's header row and item rows as
// the store keeps them, with its stored XML; and the CFOP breakdown of the
// notes of a period, one row per note and CFOP with the sum of that CFOP's
// item totals. Every value is bound.

#include <cstdint>
#include <string>

#include "db/conexao.h"
#include "db/valor.h"

namespace fiscora {

enum class DocumentoItens { Entrada, Saida, Sat };

struct DetalheDocumento {
    Resultado cabecalho;  // every column of the header row (none when not found)
    Resultado itens;      // every column of the item rows, in item order
    std::string xml;      // DF_XML; empty when not stored
};

DetalheDocumento leDetalheDocumento(Conexao& conexao, DocumentoItens documento, std::int64_t id);

struct FiltroCfop {
    bool entradas = true;
    DataHora inicio;
    DataHora fim;
    // Matched as the NF-e grid's filter matches them (condicaoParte).
    std::string emitente;
    std::string destinatario;
};

// The columns of gradeCfopEntradas() or gradeCfopSaidas(), ordered by note
// and CFOP. A note without items gives one row with no CFOP.
Resultado consultaCfop(Conexao& conexao, const FiltroCfop& filtro);

}  // namespace fiscora
