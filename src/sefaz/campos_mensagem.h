#pragma once
// Checks of the values placed in request messages. They run before the
// schema (which may be absent) so that nothing from outside can change the
// shape of a message.

#include <cstddef>
#include <string>
#include <string_view>

namespace fiscora {

// "1" or "2"; throws ErroSoap (Configuracao) for another environment.
std::string textoAmbiente(int ambiente);

// The key itself when it has 44 digits or upper-case letters (the
// alphanumeric CNPJ); throws ErroSoap (Configuracao) otherwise.
std::string_view exigeChave(std::string_view chave, std::string_view documento);

// True when `texto` has between `minimo` and `maximo` characters, all
// decimal digits.
bool soDigitos(std::string_view texto, std::size_t minimo, std::size_t maximo);

}  // namespace fiscora
