#pragma once
// The parties of the documents (snfete, keyed by CNPJ/CPF): written or
// refreshed by every importer before the document itself, so that the note
// queries can join the names.

#include <cstddef>
#include <string>
#include <string_view>

#include "intake/ambiente_intake.h"

namespace fiscora {

// Inserts the party, or refreshes its row when the name differs or its IE is
// empty. Names and addresses are upper-cased with their accented letters
// ("José" gives "JOSÉ", core/texto.h). The CEP is kept as `cepDaEntidade` gives it, for NF-e and
// CT-e parties alike. `cnpj` may be replaced: a party without CNPJ takes the CNPJ of the entity on
// file with the same name, and a foreign one (UF "EX") without CNPJ is numbered "1", "2", ... among
// the foreign entities. An empty name does nothing. Throws std::runtime_error with "UF inválido :
// '<uf>'" or "CNPJ/CPF não informado. Emitente: '<NAME>'" for a new party; a database failure of
// the write itself is rolled back and ignored.
void gravaEntidade(AmbienteIntake& ambiente, std::string& cnpj, std::string_view ie,
                   std::string_view papel, std::string_view uf, std::string_view cidade,
                   std::string_view cep, std::string_view bairro, std::string_view numero,
                   std::string_view logradouro, std::string_view nome);

// A CEP as the entity rows keep it: its digits, leading zeros included (a
// CEP is a code: "01310100" is in São Paulo, "1310100" nowhere), at most
// 10; empty when it has none.
std::string cepDaEntidade(std::string_view cep);

// The first `limite` characters of UTF-8 text (VARCHAR columns count
// characters, and a cut inside a letter would leave invalid text).
std::string cortaTexto(std::string_view texto, std::size_t limite);

}  // namespace fiscora
