#pragma once
// Outgoing mail: one message with the given files attached, sent by SMTP as
// the Saidas keys say (implicit TLS with SSL, STARTTLS required with TLS,
// login with Auth). Failures are told through Prompt, never with the
// password in them.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/configuracao.h"
#include "core/prompt.h"

namespace fiscora {

inline constexpr std::string_view kAssuntoNFe = "Nota Fiscal Eletrônica (NF-e)";
inline constexpr std::string_view kAssuntoCTe = "Conhecimento de Transporte Eletrônico (CT-e)";

// Split at ";" when the text holds one, else at ","; a part between double
// quotes stays whole; parts are trimmed and empty ones dropped.
std::vector<std::string> divideDestinatarios(std::string_view texto);

// SMTPText with "#CRLF#" as line breaks and the separator, when set, then
// the fixed footer.
std::string corpoEmail(const ConfigSaidas& saidas);

// TKvoMail: the sender.
class KvoMail {
public:
    KvoMail(const ConfigSaidas& saidas, Prompt& prompt) : saidas_(saidas), prompt_(prompt) {}

    // True when the server took the message.
    bool Enviar(std::string_view destinatarios, std::string_view assunto,
                const std::vector<std::filesystem::path>& arquivos);

private:
    const ConfigSaidas& saidas_;
    Prompt& prompt_;
};

// A KvoMail for one send; false also for a failure nobody caught.
bool enviaEmail(const ConfigSaidas& saidas, Prompt& prompt, std::string_view destinatarios,
                std::string_view assunto, const std::vector<std::filesystem::path>& arquivos);

// Appends the full path of every plain file of `pasta` matching `mascara`;
// returns whether `lista` is not empty.
bool listaArquivos(const std::filesystem::path& pasta, std::string_view mascara,
                   std::vector<std::filesystem::path>& lista);

}  // namespace fiscora
