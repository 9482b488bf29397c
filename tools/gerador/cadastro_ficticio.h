#pragma once
// Made-up parties of the documents: names, tax registrations and addresses
// in real municipalities (so that IBGE codes and states agree).

#include <string>
#include <string_view>

#include "aleatorio.h"

namespace fiscora::gerador {

struct Municipio {
    std::string_view codigo;  // IBGE, 7 digits; the first two are the state's code
    std::string_view nome;
    std::string_view uf;
    std::string_view prefixoCep;
};

struct Endereco {
    std::string logradouro;
    std::string numero;
    std::string bairro;
    const Municipio* municipio = nullptr;
    std::string cep;
    std::string fone;
};

// A company (cnpj filled) or a person (cpf filled).
struct Parte {
    std::string cnpj;
    std::string cpf;
    std::string ie;  // empty for a person
    std::string nome;
    Endereco endereco;
};

// A CNPJ with valid check digits; letters in its first twelve characters
// when `alfanumerico` is set.
std::string sorteiaCnpj(Aleatorio& aleatorio, bool alfanumerico);

// A company with the given CNPJ, or a drawn one when `cnpj` is empty.
// `ramo` names its trade ("Transportes" for a carrier); empty draws one.
Parte sorteiaEmpresa(Aleatorio& aleatorio, std::string cnpj, bool alfanumerico,
                     std::string_view ramo = {});

// A person with the given CPF, or a drawn one when `cpf` is empty.
Parte sorteiaPessoa(Aleatorio& aleatorio, std::string cpf);

}  // namespace fiscora::gerador
