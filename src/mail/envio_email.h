#pragma once
// Outgoing mail: one message with the given files attached, sent by SMTP as
// the Saidas keys say (implicit TLS with SSL, STARTTLS required with TLS,
// login with Auth). A failure is thrown as ErroCorreio whose text is for
// people as it stands, never with the password in it: the command that sent
// tells it.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/configuracao.h"
#include "mail/conexao_correio.h"

namespace fiscora {

inline constexpr std::string_view kAssuntoNFe = "Nota Fiscal Eletrônica (NF-e)";
inline constexpr std::string_view kAssuntoCTe = "Conhecimento de Transporte Eletrônico (CT-e)";

// Split at ";" when the text holds one, else at ","; a part between double
// quotes stays whole; parts are trimmed and empty ones dropped.
std::vector<std::string> divideDestinatarios(std::string_view texto);

// SMTPText with "#CRLF#" as line breaks and the separator, when set, then
// the fixed footer.
std::string corpoEmail(const ConfigSaidas& saidas);

// The server could not be reached or refused the login, so nothing was
// sent: a warning to check the settings rather than an error of the send.
class ErroConexaoEnvio : public ErroCorreio {
public:
    using ErroCorreio::ErroCorreio;
};

// TKvoMail: the sender.
class RemetenteEmail {
public:
    explicit RemetenteEmail(const ConfigSaidas& saidas) : saidas_(saidas) {}

    // Returns once the server took the message. Throws ErroConexaoEnvio
    // ("Erro na conexão ou autenticação: " and the reason) or ErroCorreio
    // ("Erro no envio do email." and the reason on the next line).
    void envia(std::string_view destinatarios, std::string_view assunto,
               const std::vector<std::filesystem::path>& arquivos);

private:
    const ConfigSaidas& saidas_;
};

// A KvoMail for one send; throws as KvoMail::Enviar does.
void enviaEmail(const ConfigSaidas& saidas, std::string_view destinatarios,
                std::string_view assunto, const std::vector<std::filesystem::path>& arquivos);

// Appends the full path of every plain file of `pasta` matching `mascara`;
// returns whether `lista` is not empty.
bool listaArquivos(const std::filesystem::path& pasta, std::string_view mascara,
                   std::vector<std::filesystem::path>& lista);

}  // namespace fiscora
