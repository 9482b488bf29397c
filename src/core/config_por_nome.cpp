/*
 * Gets and sets a single setting named by section and key, first against the record's fields and
 * then against loose keys kept in the file. Numbered list keys may grow a list by one entry but
 * never leave a gap. Values travel in the text form the file uses, and a change reaches the disk
 * only when the caller next saves through ArquivoConfig::grava.
 */
#include "config_por_nome.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "core/campos_config.h"
#include "core/nomes.h"

namespace fiscora {
namespace {

// The pointer is into `campos` and is valid only while that vector lives.
const Campo* achaCampo(const std::vector<Campo>& campos, std::string_view secao,
                       std::string_view chave) {
    for (const auto& c : campos) {
        if (mesmoNome(c.secao, secao) && mesmoNome(c.chave, chave)) return &c;
    }
    return nullptr;
}

// "POP3Host3" -> prefix "POP3Host", index 3, when the prefix is one of `prefixos`.
struct ChaveNumerada {
    std::string prefixo;
    std::size_t indice = 0;
};

std::optional<ChaveNumerada> numerada(std::string_view chave,
                                      std::initializer_list<std::string_view> prefixos) {
    for (const auto prefixo : prefixos) {
        if (chave.size() <= prefixo.size() ||
            !mesmoNome(chave.substr(0, prefixo.size()), prefixo)) {
            continue;
        }
        const auto digitos = chave.substr(prefixo.size());
        // At most four digits keeps stoul in range; the length test above guarantees at least one
        // digit.
        if (digitos.size() > 4 || !std::all_of(digitos.begin(), digitos.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c)) != 0;
            })) {
            continue;
        }
        return ChaveNumerada{std::string(prefixo), std::stoul(std::string(digitos))};
    }
    return std::nullopt;
}

// Grows a list by one entry when `chave` names the position just past its end.
void estendeListas(Configuracao& c, std::string_view secao, std::string_view chave) {
    if (mesmoNome(secao, "Entradas")) {
        CaixaEntrada modelo;
        for (const auto& campo : camposCaixa(modelo, "")) {
            // Every mailbox field name is tried as a prefix; only an index equal to the current
            // count grows the list. With two mailboxes, "POP3Port2" adds a third, while
            // "POP3Port3" adds nothing and is then rejected by atribuiConfig.
            if (auto n = numerada(chave, {campo.chave}); n && n->indice == c.Entradas.size()) {
                c.Entradas.emplace_back();
                return;
            }
        }
    } else if (mesmoNome(secao, "Saidas")) {
        if (auto n = numerada(chave, {"Diretorio"}); n && n->indice == c.Saidas.Diretorio.size()) {
            c.Saidas.Diretorio.emplace_back();
        }
    } else if (mesmoNome(secao, "Empresas")) {
        if (auto n = numerada(chave, {"CNPJ", "Razao"}); n && n->indice == c.Empresas.size()) {
            c.Empresas.emplace_back();
        }
    }
}

// Defaults for loose keys the file does not hold.
std::optional<std::string> padraoAvulsa(std::string_view secao, std::string_view chave) {
    auto termina = [&](std::string_view fim) {
        // Needs at least one character before the suffix, so a key that is only "_D" gets no
        // default.
        return chave.size() > fim.size() && terminaComNome(chave, fim);
    };
    if (mesmoNome(secao, "Certificados")) {
        if (termina("_D")) return "01/01/1990";
        if (termina("_C") || termina("_P")) return "";
    }
    if (mesmoNome(secao, "Manifesto") && termina("_UltNSU")) return "0";
    return std::nullopt;
}

bool chaveDeLista(std::string_view secao, std::string_view chave) {
    return mesmoNome(secao, "Empresas") && numerada(chave, {"CNPJ", "Razao"}).has_value();
}

}  // namespace

std::optional<std::string> valorConfig(Configuracao& config, const ArquivoConfig& arquivo,
                                       std::string_view secao, std::string_view chave) {
    const auto campos = todosOsCampos(config);
    // A field of the record wins over any file content under the same name.
    if (const Campo* campo = achaCampo(campos, secao, chave)) return paraTexto(*campo);
    // Such keys would have been found in the record if they existed; not finding them means no
    // such key or an index past the end, so the file is not consulted.
    if (secaoRegravada(secao) || chaveDeLista(secao, chave)) return std::nullopt;
    if (auto valor = arquivo.leAvulsa(secao, chave)) return valor;
    return padraoAvulsa(secao, chave);
}

void atribuiConfig(Configuracao& config, ArquivoConfig& arquivo, std::string_view secao,
                   std::string_view chave, std::string_view valor) {
    estendeListas(config, secao, chave);
    const auto campos = todosOsCampos(config);
    if (const Campo* campo = achaCampo(campos, secao, chave)) {
        // On text that does not parse, the record is left unchanged.
        if (!deTexto(*campo, valor)) {
            throw std::invalid_argument("O valor \"" + std::string(valor) +
                                        "\" não serve para a chave " + campo->chave +
                                        " da seção [" + campo->secao + "].");
        }
        return;
    }
    // Reached only when the Empresas index is beyond the one slot estendeListas could add.
    if (chaveDeLista(secao, chave)) {
        throw std::invalid_argument(
            "A chave " + std::string(chave) +
            " deixaria um buraco na lista de empresas; use o próximo número livre.");
    }
    if (secaoRegravada(secao)) {
        throw std::invalid_argument("A seção [" + std::string(secao) + "] não tem a chave " +
                                    std::string(chave) + " (ou ela deixaria um buraco na lista).");
    }
    // Only queued; the key is written at the next grava and until then leAvulsa still returns the
    // value on disk.
    arquivo.atribuiAvulsa(std::string(secao), std::string(chave), std::string(valor));
}

}  // namespace fiscora
