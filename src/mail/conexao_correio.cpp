/*
 * Small helpers for mail settings and error texts.
 */
#include "mail/conexao_correio.h"

namespace fiscora {

SegurancaCorreio segurancaDasChaves(bool ssl, bool tls) {
    if (ssl) return SegurancaCorreio::Implicita;
    if (tls) return SegurancaCorreio::Exigida;
    return SegurancaCorreio::Nenhuma;
}

std::string semSenha(std::string texto, std::string_view senha) {
    if (senha.empty()) return texto;
    // The search resumes past the inserted mask, so "ab" in "xabab" yields "x********".
    for (auto pos = texto.find(senha); pos != std::string::npos; pos = texto.find(senha, pos + 4)) {
        texto.replace(pos, senha.size(), "****");
    }
    return texto;
}

}  // namespace fiscora
