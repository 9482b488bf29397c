#pragma once
// The keys of kvoDEdA.ini as data: section, key name, the in-memory value it
// binds to and whether it is stored encoded. Lists in the order the writer
// writes them; the reader, the writer and the lookup by name all walk them.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/configuracao.h"

namespace fiscora {

struct Campo {
    std::string secao;
    std::string chave;
    std::variant<std::string*, int*, std::int16_t*, bool*, double*> valor;
    bool codificado = false;
};

std::vector<Campo> camposDB(ConfigDB& c);
// `sufixo` is the mailbox index as text, or empty for the older single-mailbox keys.
std::vector<Campo> camposCaixa(CaixaEntrada& c, std::string_view sufixo);
// Saidas is written in two runs with the folder list between them.
std::vector<Campo> camposSMTP(ConfigSaidas& c);
std::vector<Campo> camposSaidasArquivos(ConfigSaidas& c);
std::vector<Campo> camposProcessamento(ConfigProcessamento& c);
std::vector<Campo> camposSEFAZ(ConfigSEFAZ& c);
std::vector<Campo> camposBackup(ConfigBackup& c);
std::vector<Campo> camposProxy(ConfigProxy& c);
std::vector<Campo> camposExporta(ConfigExporta& c);
std::vector<Campo> camposOpcoes(ConfigOpcoes& c);
std::vector<Campo> camposIntegracao(ConfigIntegracao& c);
std::vector<Campo> camposCertificados(ConfigCertificados& c);
std::vector<Campo> camposWebServices(ConfigWebServices& c);

// Every key the settings record holds, numbered keys included, in write order.
std::vector<Campo> todosOsCampos(Configuracao& c);

// Text form of a value as the file stores it (before any encoding), and back.
// `deTexto` leaves the value untouched and returns false when the text is not
// a valid value of the field's type.
std::string paraTexto(const Campo& campo);
bool deTexto(const Campo& campo, std::string_view texto);

}  // namespace fiscora
