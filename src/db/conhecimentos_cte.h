#pragma once
// The store of CT-e: the header (snfetct), the file row (snfetctf) and the
// notes each CT-e carries (snfetctn), as the importer writes them and the
// export finds the CT-e of a note.

#include <cstdint>
#include <optional>
#include <string>

#include "db/acervo.h"
#include "db/conexao.h"

namespace fiscora {

// The issuer, number and series already on file.
bool cteNoArquivo(Conexao& conexao, const std::string& cnpjEmitente, std::int64_t numero,
                  const std::string& serie);
// A committed CT-e with the key (the connection reads committed rows only).
bool chaveCTeNoArquivo(Conexao& conexao, const std::string& chave);

// Inserts a header row whose columns are named in `colunas` and returns its
// new ID_CT. ErroDuplicidade when the store's unique key refuses it.
std::int64_t insereCTe(Conexao& conexao, const Parametros& colunas);

// The CT-e's file row holding the document.
void insereArquivoCTe(Conexao& conexao, std::int64_t idCT, const std::string& bytes);

// One note the CT-e carries, `sequencia` counting from 1. The filed note it
// names (its store and ID_NOTA) is left NULL when the note is not on file.
struct NotaDoCTe {
    std::int64_t sequencia = 0;
    std::string chave;
    std::optional<Acervo> lado;  // Entrada or Saida
    std::optional<std::int64_t> idNota;
};
void insereNotaDoCTe(Conexao& conexao, std::int64_t idCT, const NotaDoCTe& nota);

// The first CT-e (by ID_CT, then the note's sequence) that carries the
// filed note. Throws ErroBanco.
std::optional<std::int64_t> cteDaNota(Conexao& conexao, Acervo lado, std::int64_t idNota);

}  // namespace fiscora
