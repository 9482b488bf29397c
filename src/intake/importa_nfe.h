#pragma once
// Filing an NF-e file (model 55, with or without its protocol): the header in
// snfetne (entry) or snfetns (exit), the file itself, the items and the two
// parties, one transaction per document and side.

#include <cstdint>
#include <filesystem>
#include <string>

#include "db/acervo.h"
#include "fiscal/nfe.h"
#include "intake/ambiente_intake.h"
#include "intake/consulta_protocolo.h"

namespace fiscora {

// `direcao` is "M" (decide from the company list), "E", "S" or "ES" on the
// way in; on the way out "E" and "S" become "NE" and "NS" (whatever the
// outcome), "ES" and anything else stay. A file from mail is a bare name in
// Processamento.DirTemp. Returns true when a note was filed or the missing
// file of a note on file was stored; `jaExiste` is set when the note was on
// file, also when another program filed it a moment ago (the store's unique
// key refused this copy). Every refusal and failure of a document leaves an
// event-log row; a file that is not an NF-e leaves nothing. ErroConflito
// (another program's filing in the way) propagates, the failing step's
// work undone, for the caller to offer the file again. `sefaz` is the protocol
// consultation used when SEFAZ.Verificar is on (null: not available).
bool importaNFe(AmbienteIntake& ambiente, const std::filesystem::path& arquivo,
                std::string& direcao, bool deEmail, bool& jaExiste, ConsultaSefaz* sefaz = nullptr);

// Inserts one row per det of `nfe` into the side's item table, in the
// connection's current work (the caller commits).
void gravaItensNFe(Conexao& conexao, const NFe& nfe, Acervo lado, std::int64_t idNota);

}  // namespace fiscora
