#pragma once
// Filing CT-e (transport documents): every CT-e goes to the one table
// snfetct, whatever the company's role in it, with its file in snfetctf, the
// NF-e keys it carries in snfetctn (linked to the note on file with the same
// key) and its six parties in snfete. A CT-e is identified by issuer, number
// and series.

#include <filesystem>
#include <string>

#include "intake/ambiente_intake.h"
#include "intake/consulta_protocolo.h"

namespace fiscora {

// Files every CT-e of the file (a CTe, cteProc, CTeOS, cteOSProc or enviCTe)
// and returns whether at least one was filed. `direcao` only names the note
// type of the log rows (its first character; empty becomes "C"). Sets
// `jaExiste` when a CT-e of the file was already on file, also when another
// program filed it a moment ago (the store's unique key refused this copy).
// Each document is filed in one transaction of its own; a failure of one
// document is logged and the next one is handled, except ErroConflito
// (another program's filing in the way), which propagates for the caller to
// offer the file again. A file that is not a CT-e returns false
// without a log row; one that cannot be read is logged. From mail, `arquivo`
// is the bare name of a file in Processamento.DirTemp and the log rows name
// the sender and subject of `ambiente.mensagem`. `sefaz` may be null (see
// consultaProtocolo).
bool importaCTe(AmbienteIntake& ambiente, ConsultaSefaz* sefaz,
                const std::filesystem::path& arquivo, std::string& direcao, bool deEmail,
                bool& jaExiste);

}  // namespace fiscora
