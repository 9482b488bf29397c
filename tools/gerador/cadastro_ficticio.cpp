/*
 * Draws made-up companies and people from one Aleatorio, taking names from the fixed tables below,
 * an address in one of the listed municipalities, and registration numbers whose check digits come
 * from cnpj_alfanumerico. Every value comes from the shared generator in call order. The same seed
 * therefore gives the same parties only while the order and count of draws stay as they are:
 * adding, removing or reordering a draw shifts every later value. Endereco keeps a pointer into
 * kMunicipios, a constexpr table with static lifetime, so that pointer never dangles.
 */
#include "cadastro_ficticio.h"

#include <array>

#include "cnpj_alfanumerico.h"

namespace fiscora::gerador {
namespace {

// Each entry holds code, name, state and a two-character CEP prefix. sorteiaEndereco puts the
// prefix in front of both CEP and phone, and cte.cpp takes the first two characters of the code as
// cUF, so code and state of an entry must agree.
constexpr std::array<Municipio, 15> kMunicipios{{
    {"3550308", "São Paulo", "SP", "01"},
    {"3509502", "Campinas", "SP", "13"},
    {"3304557", "Rio de Janeiro", "RJ", "20"},
    {"3106200", "Belo Horizonte", "MG", "30"},
    {"4106902", "Curitiba", "PR", "80"},
    {"4314902", "Porto Alegre", "RS", "90"},
    {"4205407", "Florianópolis", "SC", "88"},
    {"2927408", "Salvador", "BA", "40"},
    {"5300108", "Brasília", "DF", "70"},
    {"2611606", "Recife", "PE", "50"},
    {"5208707", "Goiânia", "GO", "74"},
    {"2304400", "Fortaleza", "CE", "60"},
    {"1302603", "Manaus", "AM", "69"},
    {"1501402", "Belém", "PA", "66"},
    {"3205309", "Vitória", "ES", "29"},
}};

// Some names carry "&" and accents on purpose: readers must unescape and
// decode them.
constexpr std::array<std::string_view, 10> kSobrenomesEmpresa{
    "Silva & Filhos", "Irmãos Pereira", "Souza",   "Oliveira", "Ferreira & Costa",
    "Almeida",        "Gonçalves",      "Ribeiro", "Araújo",   "Lima <Matriz>"};
// Drawn only when sorteiaEmpresa gets an empty ramo.
constexpr std::array<std::string_view, 8> kRamos{"Comércio de Alimentos",
                                                 "Distribuidora de Bebidas",
                                                 "Indústria Metalúrgica",
                                                 "Materiais de Construção",
                                                 "Papelaria",
                                                 "Autopeças",
                                                 "Farmácia",
                                                 "Têxtil"};
// Always the last word of a company name, e.g. "Souza Papelaria Ltda".
constexpr std::array<std::string_view, 3> kFormas{"Ltda", "S.A.", "ME"};

// A person's name is one prenome, a space and one sobrenome, e.g. "Ana Santos".
constexpr std::array<std::string_view, 8> kPrenomes{"Maria", "João",  "Ana",   "José",
                                                    "Luíza", "Pedro", "Clara", "Antônio"};
constexpr std::array<std::string_view, 8> kSobrenomes{
    "da Silva", "Santos", "Oliveira", "Conceição", "Rodrigues", "Martins", "D'Ávila", "Barbosa"};

constexpr std::array<std::string_view, 6> kLogradouros{"Rua das Flores",        "Avenida Brasil",
                                                       "Rua XV de Novembro",    "Travessa São João",
                                                       "Rodovia BR-101, km 12", "Alameda dos Ipês"};
constexpr std::array<std::string_view, 5> kBairros{"Centro", "Jardim América", "Vila Nova",
                                                   "Distrito Industrial", "Bela Vista"};

// Adapts std::array to Aleatorio::escolhe, which takes a span. The result refers into the
// constexpr array itself, which is why sorteiaEndereco may keep its address.
template <typename T, std::size_t N>
const T& escolhe(Aleatorio& aleatorio, const std::array<T, N>& opcoes) {
    return aleatorio.escolhe(std::span<const T>(opcoes));
}

// One draw per digit, so leading zeros are possible and the string is exactly quantos characters
// long.
std::string digitos(Aleatorio& aleatorio, int quantos) {
    std::string texto;
    texto.reserve(static_cast<std::size_t>(quantos));
    for (int i = 0; i < quantos; ++i) texto += static_cast<char>('0' + aleatorio.entre(0, 9));
    return texto;
}

Endereco sorteiaEndereco(Aleatorio& aleatorio) {
    Endereco endereco;
    endereco.logradouro = escolhe(aleatorio, kLogradouros);
    // About one address in ten gets "S/N". The condition is drawn first and the house number only
    // when it is false, so the two branches consume different counts of draws.
    endereco.numero = aleatorio.umEm(10) ? "S/N" : std::to_string(aleatorio.entre(1, 9999));
    endereco.bairro = escolhe(aleatorio, kBairros);
    endereco.municipio = &escolhe(aleatorio, kMunicipios);
    // Two-character prefix plus six drawn digits, e.g. "13" + "482019" gives an 8-digit CEP.
    endereco.cep = std::string(endereco.municipio->prefixoCep) + digitos(aleatorio, 6);
    // Prefix, a fixed "3" and seven digits: 10 digits in all.
    endereco.fone = std::string(endereco.municipio->prefixoCep) + "3" + digitos(aleatorio, 7);
    return endereco;
}

// The first digit is 1..9, so it is never a leading zero; 8 to 11 more digits follow, giving 9 to
// 12 digits in all.
std::string sorteiaIe(Aleatorio& aleatorio) {
    return std::to_string(aleatorio.entre(1, 9)) +
           digitos(aleatorio, static_cast<int>(aleatorio.entre(8, 11)));
}

}  // namespace

// Builds 12 characters: an 8-character root, "000", then a final '1'..'3', so the branch is 0001
// to 0003. cnpjAlfanumerico appends the two check digits, giving 14 characters.
std::string sorteiaCnpj(Aleatorio& aleatorio, bool alfanumerico) {
    static constexpr std::string_view kAlfanumericos = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string base;
    if (alfanumerico) {
        // The root may hold letters; the branch number stays numeric, as the
        // Receita plans it.
        for (int i = 0; i < 8; ++i) {
            // Index 0..35 covers all 36 characters, so digits and letters both occur.
            base += kAlfanumericos[static_cast<std::size_t>(aleatorio.entre(0, 35))];
        }
    } else {
        base = digitos(aleatorio, 8);
    }
    base += "000";
    base += static_cast<char>('1' + aleatorio.entre(0, 2));
    return cnpjAlfanumerico(base);
}

Parte sorteiaEmpresa(Aleatorio& aleatorio, std::string cnpj, bool alfanumerico,
                     std::string_view ramo) {
    Parte parte;
    // A non-empty cnpj is used as given, without any check. Only an empty one consumes draws, so
    // supplying a CNPJ changes every value drawn after it.
    parte.cnpj = cnpj.empty() ? sorteiaCnpj(aleatorio, alfanumerico) : std::move(cnpj);
    // A company always gets an IE; its cpf stays empty.
    parte.ie = sorteiaIe(aleatorio);
    parte.nome = std::string(escolhe(aleatorio, kSobrenomesEmpresa)) + " " +
                 std::string(ramo.empty() ? escolhe(aleatorio, kRamos) : ramo) + " " +
                 std::string(escolhe(aleatorio, kFormas));
    parte.endereco = sorteiaEndereco(aleatorio);
    return parte;
}

Parte sorteiaPessoa(Aleatorio& aleatorio, std::string cpf) {
    Parte parte;
    // Nine drawn digits plus two check digits gives 11. cnpj and ie stay empty for a person.
    parte.cpf = cpf.empty() ? cpfComDigitos(digitos(aleatorio, 9)) : std::move(cpf);
    parte.nome = std::string(escolhe(aleatorio, kPrenomes)) + " " +
                 std::string(escolhe(aleatorio, kSobrenomes));
    parte.endereco = sorteiaEndereco(aleatorio);
    return parte;
}

}  // namespace fiscora::gerador
