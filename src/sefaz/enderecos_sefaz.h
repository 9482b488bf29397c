#pragma once
// Where each SEFAZ web service lives: the authorizer that serves each UF and
// its address in production and homologation, for the NF-e protocol
// consultation (NfeConsultaProtocolo4), the national distribution
// (NFeDistribuicaoDFe) and event reception (NFeRecepcaoEvento4) of the
// Ambiente Nacional, and the CT-e 4.00 consultation (CTeConsultaV4).
//
// The settings (section WebServices) may replace the address of a service: a
// non-empty key wins over the table for every UF and both environments, so a
// moved host can be followed without a new build.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/configuracao.h"

namespace fiscora {

// tpAmb of the layouts.
inline constexpr int kAmbienteProducao = 1;
inline constexpr int kAmbienteHomologacao = 2;

// An unknown UF, key or environment; the text is fit for the event log.
class ErroEndereco : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// NF-e (model 55) authorizers. SVC-AN and SVC-RS are the contingency
// authorizers named by the key's tpEmis (6 and 7).
enum class AutorizadorNFe { AM, BA, GO, MG, MS, MT, PE, PR, RS, SP, SVRS, SVAN, SVCAN, SVCRS };

// CT-e (model 57/67) authorizers. RS is served by the SVRS hosts and SP by the
// same hosts as SVSP; SVC-RS and SVC-SP (tpEmis 7 and 8) likewise.
enum class AutorizadorCTe { MG, MS, MT, PR, SVRS, SVSP };

// IBGE code of a UF ("SP" -> "35") and back; nullopt when unknown. Case and
// blanks around the text do not matter.
std::optional<std::string_view> codigoUf(std::string_view uf);
std::optional<std::string_view> ufDoCodigo(std::string_view codigo);

std::optional<AutorizadorNFe> autorizadorNFe(std::string_view uf);
std::optional<AutorizadorCTe> autorizadorCTe(std::string_view uf);

std::string_view nomeAutorizador(AutorizadorNFe autorizador);
std::string_view nomeAutorizador(AutorizadorCTe autorizador);

// The built-in addresses. Throw ErroEndereco for an environment other than
// 1 or 2.
std::string_view enderecoConsultaNFe(AutorizadorNFe autorizador, int ambiente);
std::string_view enderecoConsultaCTe(AutorizadorCTe autorizador, int ambiente);
std::string_view enderecoDistribuicaoNFe(int ambiente);
std::string_view enderecoRecepcaoEventoAN(int ambiente);

// The authorizer that answers for a key: the one of the key's UF (its first
// two digits), or the contingency authorizer its tpEmis names. `ufReserva`
// is used when the key's UF code is not a state's. Throws ErroEndereco when
// neither gives an authorizer.
AutorizadorNFe autorizadorDaChaveNFe(std::string_view chave, std::string_view ufReserva = {});
AutorizadorCTe autorizadorDaChaveCTe(std::string_view chave, std::string_view ufReserva = {});

// The table with the settings' replacements applied.
class EnderecosSefaz {
public:
    EnderecosSefaz() = default;
    explicit EnderecosSefaz(ConfigWebServices substitutos);

    std::string consultaNFe(std::string_view uf, int ambiente) const;
    std::string consultaNFePorChave(std::string_view chave, int ambiente,
                                    std::string_view ufReserva = {}) const;
    std::string consultaCTe(std::string_view uf, int ambiente) const;
    std::string consultaCTePorChave(std::string_view chave, int ambiente,
                                    std::string_view ufReserva = {}) const;
    std::string distribuicaoNFe(int ambiente) const;
    std::string recepcaoEventoNFe(int ambiente) const;

private:
    ConfigWebServices substitutos_;
};

}  // namespace fiscora
