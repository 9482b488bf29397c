#pragma once
// The parties of the documents (snfete, keyed by CNPJ/CPF): what the
// importers look up and write before the document itself.

#include <cstdint>
#include <optional>
#include <string>

#include "db/conexao.h"

namespace fiscora {

// One row as it is written, every text already in its final form.
struct Entidade {
    std::string cnpj;  // NR_CNPJ
    std::string nome;  // NM_ENTIDADE
    std::string logradouro, bairro, numero, cep, cidade;
    std::string uf;     // CD_UF
    std::string papel;  // TP_ENTIDADE
    std::string ie;     // NR_IE
};

// What decides whether a party on file is refreshed: its name and IE as
// text (a numeric column read as its digits).
struct EntidadeGravada {
    std::string nome;
    std::string ie;
};
std::optional<EntidadeGravada> entidadeDoCnpj(Conexao& conexao, const std::string& cnpj);

// The CNPJ of the first party on file with exactly this name.
std::optional<std::string> cnpjDaEntidadeDeNome(Conexao& conexao, const std::string& nome);

// How many parties the UF has (the foreign ones are numbered by it).
std::int64_t contaEntidadesDaUf(Conexao& conexao, const std::string& uf);

// Rewrites every column of the party's row, found by its CNPJ.
void atualizaEntidade(Conexao& conexao, const Entidade& entidade);
// A new row.
void insereEntidade(Conexao& conexao, const Entidade& entidade);

}  // namespace fiscora
