#pragma once
// The names of exported document files and the folders they are filed in.
// Every writer of document files names them here, so that a note exported,
// mailed or backed up always gets the same name. Everything taken from the
// documents (party names, numbers, keys, CNPJs) is a mere name component:
// it never leaves the target folder and never makes a name the file system
// or an archive reader would refuse.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/configuracao.h"
#include "db/acervo.h"

namespace fiscora {

enum class TipoArquivo { NFe, CTe, CartaCorrecao, Cancelamento };

// The values of one document row that names and folders are made of.
struct DadosDocumento {
    std::int64_t id = 0;           // ID_NOTA or ID_CT
    std::int64_t numero = 0;       // NR_NOTA or NR_CT
    std::string nomeParte;         // issuer for entries, recipient for exits and CT-e
    std::string chave;             // NR_CHAVE
    std::string cnpjEmitente;      // NR_CNPJE
    std::string cnpjDestinatario;  // NR_CNPJD
    std::string protocolo;         // NR_PROTOCOLO
    std::string emissao;           // "dd/mm/yyyy"
    std::string versao;            // DS_VERSAO
};

// The suffix a kind adds to the name in the modes that name kinds apart.
std::string_view sufixoTipo(TipoArquivo tipo);

// The party name without "," "-" "." "/" "@" "\" "_" "º"; the compact one
// without spaces either.
std::string nomeCompacto(std::string_view nome);
std::string nomeCurto(std::string_view nome);

// The first `n` characters (not bytes) of UTF-8 text.
std::string primeirosCaracteres(std::string_view texto, std::size_t n);

// The base name (without ".xml" or ".pdf") of a document's file of `tipo`
// in naming mode `modo` (0 to 7; any other value names as 0). Modes 5 to 7
// give every kind of one note the same name, so that the cancellation and
// the correction letter would overwrite the note: they take their kind's
// suffix whenever their name would be the note's.
std::string nomeArquivo(int modo, TipoArquivo tipo, const DadosDocumento& dados);

// A text made safe as one file-name component: no separators, no control
// characters, none of the characters other systems refuse in names (the
// archives are opened there), not "." or "..", no trailing dot or space,
// at most 180 bytes cut on a character boundary; "_" when nothing is left.
std::string componenteSeguro(std::string_view texto);

// The folder a document is filed in below `alvo`: `alvo` itself, or with
// `EXPESTRU` one level per token of `DirExpEstru` ("tipo", "ano", "mes",
// "cnpj", in the order given; other tokens and empty values add nothing).
std::filesystem::path pastaDoDocumento(const ConfigExporta& config,
                                       const std::filesystem::path& alvo, Acervo acervo,
                                       const DadosDocumento& dados);

// The CNPJ a document is filed under with "cnpj".
std::string cnpjDeArquivamento(const ConfigExporta& config, Acervo acervo,
                               const DadosDocumento& dados);

}  // namespace fiscora
