#pragma once
// What the parts of the NF-e import share about the document at hand.

#include <cstddef>
#include <string>

#include "db/acervo.h"
#include "fiscal/nfe.h"
#include "intake/ambiente_intake.h"
#include "intake/consulta_protocolo.h"

namespace fiscora::importacao_nfe {

// One document of the file being imported.
struct Documento {
    AmbienteIntake& ambiente;
    ConsultaSefaz* sefaz;
    const NFe& nfe;
    std::size_t indice;        // position in the file
    const std::string& bytes;  // the file's bytes, as they are to be stored
    std::string arquivo;       // the file name the log rows carry
    const std::string& direcao;
    bool deEmail;
    std::string cnpjEmitente;  // as gravaEntidade left them
    std::string cnpjDestinatario;
};

// How a mail import names its message in a log row. Some rows have always
// been written without the bar before "Assunto".
enum class FormaOrigem { ComBarra, SemBarra };

// A log row about the document, with the mail origin appended when it came
// by mail.
void registra(const Documento& documento, const std::string& mensagem, FormaOrigem forma);

// Files the document on one side. Returns whether a note or a missing file
// was stored; sets `jaExiste` when the note was on file. Throws on failures
// of the document (after rolling its rows back).
bool arquivaNoLado(const Documento& documento, Acervo lado, bool& jaExiste);

}  // namespace fiscora::importacao_nfe
