/*
 * Guards for values placed in request messages: the environment must be 1 or 2, an access key must
 * be 44 digits or upper-case letters, and a digit-only field must fit a length range. Each failure
 * throws ErroSoap of the Configuracao kind.
 */
#include "sefaz/campos_mensagem.h"

#include "sefaz/erro_soap.h"

namespace fiscora {

std::string textoAmbiente(int ambiente) {
    if (ambiente != 1 && ambiente != 2) {
        throw ErroSoap(FalhaSoap::Configuracao,
                       "Ambiente do SEFAZ inválido (" + std::to_string(ambiente) +
                           "): use 1 para produção ou 2 para homologação.");
    }
    return std::to_string(ambiente);
}

std::string_view exigeChave(std::string_view chave, std::string_view documento) {
    bool valida = chave.size() == 44;
    for (const char c : chave) {
        // Every character is checked, even when the size is already wrong. Lower-case letters,
        // blanks and any byte outside 0-9 and A-Z fail the key, so a 44-character key with one 'a'
        // is refused.
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) valida = false;
    }
    if (!valida) {
        // The text may come from a file: it is shown cut, never whole.
        throw ErroSoap(FalhaSoap::Configuracao, "Chave de acesso de " + std::string(documento) +
                                                    " inválida: \"" +
                                                    std::string(chave.substr(0, 60)) + "\".");
    }
    return chave;
}

bool soDigitos(std::string_view texto, std::size_t minimo, std::size_t maximo) {
    if (texto.size() < minimo || texto.size() > maximo) return false;
    for (const char c : texto) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace fiscora
