#pragma once
// The recipient-manifestation event of an NF-e (leiauteConfRecebto 1.00):
// awareness, confirmation, unknown operation, operation not performed. Sent
// with cOrgao 91 to the Ambiente Nacional.

#include <chrono>
#include <string>
#include <string_view>

#include "sefaz/identidade_certificado.h"

namespace fiscora {

enum class TipoManifestacao {
    Confirmacao,      // 210200
    Ciencia,          // 210210
    Desconhecimento,  // 210220
    NaoRealizada,     // 210240, justification required
};

std::string_view codigoManifestacao(TipoManifestacao tipo);
// descEvento exactly as the schema lists it (ASCII, no accents).
std::string_view descricaoManifestacao(TipoManifestacao tipo);

struct DadosManifestacao {
    TipoManifestacao tipo = TipoManifestacao::Ciencia;
    int ambiente = 1;
    std::string cnpjCpf;  // the author: the NF-e's recipient
    std::string chNFe;
    std::string dhEvento;  // "AAAA-MM-DDThh:mm:ss-03:00" (formataDhEvento)
    int nSeqEvento = 1;
    std::string xJust;  // 15 to 255 characters; required for NaoRealizada
};

// "2024-03-15T10:20:30-03:00": the instant in the given offset from UTC,
// whole seconds, as dhEvento wants it.
std::string formataDhEvento(std::chrono::sys_seconds instante, std::chrono::minutes deslocamento);

// The unsigned `evento` element, without blanks between tags. Throws
// ErroSoap (FalhaSoap::Configuracao) for data the layout refuses (key,
// CNPJ/CPF, sequence, a missing or oversized justification, a malformed
// dhEvento).
std::string montaEventoManifestacao(const DadosManifestacao& dados);

// montaEventoManifestacao, signed (infEvento) with the author's identity.
// Throws ErroSoap or ErroAssinatura.
std::string assinaEventoManifestacao(const DadosManifestacao& dados,
                                     const IdentidadeCertificado& identidade);

}  // namespace fiscora
