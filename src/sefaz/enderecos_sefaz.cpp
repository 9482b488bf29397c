/*
 * Maps a UF, or an access key, to the SEFAZ authorizer that answers for it, then to that
 * authorizer's built-in address in production or homologation. UF text is trimmed and upper-cased
 * by normalizaUf and checked against kUfs before any authorizer lookup. kConsultaNFe and
 * kConsultaCTe give each authorizer's name and address pair, and doAmbiente picks the half for
 * tpAmb. For keys, the contingency digit is tested before the UF digits. EnderecosSefaz runs the
 * same lookups and only afterwards lets a non-empty setting from ConfigWebServices replace the
 * table's address.
 */
#include "sefaz/enderecos_sefaz.h"

#include <array>
#include <cctype>
#include <utility>

namespace fiscora {
namespace {

// One row per state, pairing its two-letter sigla with its two-digit IBGE code; codigoUf and
// ufDoCodigo search it in opposite directions, and in each the first match wins.
struct Uf {
    std::string_view sigla;
    std::string_view codigo;
};

// These 27 rows are the only UFs that autorizadorNFe and autorizadorCTe accept; any other sigla
// gives nullopt there, even one that names a row of the authorizer tables.
constexpr std::array<Uf, 27> kUfs{{
    {"RO", "11"}, {"AC", "12"}, {"AM", "13"}, {"RR", "14"}, {"PA", "15"}, {"AP", "16"},
    {"TO", "17"}, {"MA", "21"}, {"PI", "22"}, {"CE", "23"}, {"RN", "24"}, {"PB", "25"},
    {"PE", "26"}, {"AL", "27"}, {"SE", "28"}, {"BA", "29"}, {"MG", "31"}, {"ES", "32"},
    {"RJ", "33"}, {"SP", "35"}, {"PR", "41"}, {"SC", "42"}, {"RS", "43"}, {"MS", "50"},
    {"MT", "51"}, {"GO", "52"}, {"DF", "53"},
}};

// An address pair that doAmbiente indexes by tpAmb: producao for 1, homologacao for 2.
struct Par {
    std::string_view producao;
    std::string_view homologacao;
};

struct LinhaNFe {
    AutorizadorNFe autorizador;
    std::string_view nome;
    Par endereco;
};

// The SVRS hosts also serve SVC-RS; SVAN's serve SVC-AN.
constexpr Par kSvrsNFe{"https://nfe.svrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx",
                       "https://nfe-homologacao.svrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx"};
// SVC-AN reuses this pair below, so a change here moves both SVAN and SVC-AN; likewise kSvrsNFe
// serves both SVRS and SVC-RS.
constexpr Par kSvanNFe{
    "https://www.sefazvirtual.fazenda.gov.br/NFeConsultaProtocolo4/NFeConsultaProtocolo4.asmx",
    "https://hom.sefazvirtual.fazenda.gov.br/NFeConsultaProtocolo4/NFeConsultaProtocolo4.asmx"};

// One row for each of the 14 AutorizadorNFe enumerators, so nomeAutorizador and
// enderecoConsultaNFe find every declared value. A state's row must have its sigla as nome,
// because autorizadorNFe matches rows by nome; any valid UF without a row goes to SVAN or SVRS.
constexpr std::array<LinhaNFe, 14> kConsultaNFe{{
    {AutorizadorNFe::AM,
     "AM",
     {"https://nfe.sefaz.am.gov.br/services2/services/NfeConsulta4",
      "https://homnfe.sefaz.am.gov.br/services2/services/NfeConsulta4"}},
    {AutorizadorNFe::BA,
     "BA",
     {"https://nfe.sefaz.ba.gov.br/webservices/NFeConsultaProtocolo4/NFeConsultaProtocolo4.asmx",
      "https://hnfe.sefaz.ba.gov.br/webservices/NFeConsultaProtocolo4/"
      "NFeConsultaProtocolo4.asmx"}},
    {AutorizadorNFe::GO,
     "GO",
     {"https://nfe.sefaz.go.gov.br/nfe/services/NFeConsultaProtocolo4",
      "https://homolog.sefaz.go.gov.br/nfe/services/NFeConsultaProtocolo4"}},
    {AutorizadorNFe::MG,
     "MG",
     {"https://nfe.fazenda.mg.gov.br/nfe2/services/NFeConsultaProtocolo4",
      "https://hnfe.fazenda.mg.gov.br/nfe2/services/NFeConsultaProtocolo4"}},
    {AutorizadorNFe::MS,
     "MS",
     {"https://nfe.sefaz.ms.gov.br/ws/NFeConsultaProtocolo4",
      "https://hom.nfe.sefaz.ms.gov.br/ws/NFeConsultaProtocolo4"}},
    {AutorizadorNFe::MT,
     "MT",
     {"https://nfe.sefaz.mt.gov.br/nfews/v2/services/NfeConsulta4",
      "https://homologacao.sefaz.mt.gov.br/nfews/v2/services/NfeConsulta4"}},
    {AutorizadorNFe::PE,
     "PE",
     {"https://nfe.sefaz.pe.gov.br/nfe-service/services/NFeConsultaProtocolo4",
      "https://nfehomolog.sefaz.pe.gov.br/nfe-service/services/NFeConsultaProtocolo4"}},
    {AutorizadorNFe::PR,
     "PR",
     {"https://nfe.sefa.pr.gov.br/nfe/NFeConsultaProtocolo4",
      "https://homologacao.nfe.sefa.pr.gov.br/nfe/NFeConsultaProtocolo4"}},
    {AutorizadorNFe::RS,
     "RS",
     {"https://nfe.sefazrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx",
      "https://nfe-homologacao.sefazrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx"}},
    {AutorizadorNFe::SP,
     "SP",
     {"https://nfe.fazenda.sp.gov.br/ws/nfeconsultaprotocolo4.asmx",
      "https://homologacao.nfe.fazenda.sp.gov.br/ws/nfeconsultaprotocolo4.asmx"}},
    {AutorizadorNFe::SVRS, "SVRS", kSvrsNFe},
    {AutorizadorNFe::SVAN, "SVAN", kSvanNFe},
    // The sources disagree on the SVC-AN production host (www.svc.fazenda.gov.br
    // in one of them); the official portal's list gives the SVAN host. The
    // settings can replace it.
    {AutorizadorNFe::SVCAN, "SVC-AN", kSvanNFe},
    {AutorizadorNFe::SVCRS, "SVC-RS", kSvrsNFe},
}};

struct LinhaCTe {
    AutorizadorCTe autorizador;
    std::string_view nome;
    Par endereco;
};

// One row for each of the 6 AutorizadorCTe enumerators; unlike the NF-e table, nome is never
// searched by UF, since autorizadorCTe chooses with explicit comparisons.
constexpr std::array<LinhaCTe, 6> kConsultaCTe{{
    {AutorizadorCTe::MG,
     "MG",
     {"https://cte.fazenda.mg.gov.br/cte/services/CTeConsultaV4",
      "https://hcte.fazenda.mg.gov.br/cte/services/CTeConsultaV4"}},
    {AutorizadorCTe::MS,
     "MS",
     {"https://producao.cte.ms.gov.br/ws/CTeConsultaV4",
      "https://homologacao.cte.ms.gov.br/ws/CTeConsultaV4"}},
    {AutorizadorCTe::MT,
     "MT",
     {"https://cte.sefaz.mt.gov.br/ctews2/services/CTeConsultaV4",
      "https://homologacao.sefaz.mt.gov.br/ctews2/services/CTeConsultaV4"}},
    {AutorizadorCTe::PR,
     "PR",
     {"https://cte.fazenda.pr.gov.br/cte4/CTeConsultaV4",
      "https://homologacao.cte.fazenda.pr.gov.br/cte4/CTeConsultaV4"}},
    {AutorizadorCTe::SVRS,
     "SVRS",
     {"https://cte.svrs.rs.gov.br/ws/CTeConsultaV4/CTeConsultaV4.asmx",
      "https://cte-homologacao.svrs.rs.gov.br/ws/CTeConsultaV4/CTeConsultaV4.asmx"}},
    {AutorizadorCTe::SVSP,
     "SVSP",
     {"https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeConsultaV4.asmx",
      "https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeConsultaV4.asmx"}},
}};

// The distribution and event reception have one address pair each, used whatever the UF.
constexpr Par kDistribuicaoNFe{
    "https://www1.nfe.fazenda.gov.br/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx",
    "https://hom1.nfe.fazenda.gov.br/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx"};

// Production host: three sources of four say "www." (one says "www1.").
constexpr Par kRecepcaoEventoAN{
    "https://www.nfe.fazenda.gov.br/NFeRecepcaoEvento4/NFeRecepcaoEvento4.asmx",
    "https://hom1.nfe.fazenda.gov.br/NFeRecepcaoEvento4/NFeRecepcaoEvento4.asmx"};

// Strips leading and trailing whitespace and upper-cases letters, so " sp\n" becomes "SP"; digits
// pass unchanged, which lets ufDoCodigo use it on codes. An all-blank input gives an empty string,
// which matches no row.
std::string normalizaUf(std::string_view uf) {
    while (!uf.empty() && std::isspace(static_cast<unsigned char>(uf.front())) != 0) {
        uf.remove_prefix(1);
    }
    while (!uf.empty() && std::isspace(static_cast<unsigned char>(uf.back())) != 0) {
        uf.remove_suffix(1);
    }
    std::string r(uf);
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// The view points into a constexpr table and stays valid for the whole program. Any value other
// than the two constants throws, including 0.
std::string_view doAmbiente(const Par& par, int ambiente) {
    if (ambiente == kAmbienteProducao) return par.producao;
    if (ambiente == kAmbienteHomologacao) return par.homologacao;
    throw ErroEndereco("Ambiente do SEFAZ inválido (" + std::to_string(ambiente) +
                       "): use 1 para produção ou 2 para homologação.");
}

// The UF of a key, by its first two digits; nullopt for a code that is no
// state's (old samples carry 94, for instance).
std::optional<std::string_view> ufDaChave(std::string_view chave, std::string_view tipo) {
    // Checking the length here is what keeps the callers' later read of chave[34] in range.
    if (chave.size() != 44) {
        throw ErroEndereco("Chave de acesso de " + std::string(tipo) +
                           " inválida: " + std::string(chave));
    }
    // A code outside kUfs gives nullopt instead of throwing, leaving the choice to the caller's
    // ufReserva.
    return ufDoCodigo(chave.substr(0, 2));
}

// An empty setting means no replacement: "" selects the table's address, and anything else is
// returned as given.
std::string escolhe(const std::string& substituto, std::string_view tabela) {
    return substituto.empty() ? std::string(tabela) : substituto;
}

}  // namespace

// Linear search after normalising, so " rj " gives "33".
std::optional<std::string_view> codigoUf(std::string_view uf) {
    const std::string sigla = normalizaUf(uf);
    for (const Uf& u : kUfs) {
        if (u.sigla == sigla) return u.codigo;
    }
    return std::nullopt;
}

// Same normalisation, so " 35" gives "SP"; a code of one or three digits matches nothing.
std::optional<std::string_view> ufDoCodigo(std::string_view codigo) {
    const std::string c = normalizaUf(codigo);
    for (const Uf& u : kUfs) {
        if (u.codigo == c) return u.sigla;
    }
    return std::nullopt;
}

// Example: "ma" normalises to "MA", is a valid UF, has no row in kConsultaNFe and falls to SVAN;
// "to" falls to SVRS; "xx" fails codigoUf and gives nullopt.
std::optional<AutorizadorNFe> autorizadorNFe(std::string_view uf) {
    const std::string sigla = normalizaUf(uf);
    // Validating against kUfs first keeps an authorizer name from passing as a UF: "SVRS" has a
    // table row but no IBGE code, so it gives nullopt.
    if (!codigoUf(sigla)) return std::nullopt;
    for (const LinhaNFe& l : kConsultaNFe) {
        if (l.nome == sigla) return l.autorizador;
    }
    // MA is the only state still on SVAN; every other without a SEFAZ of
    // its own for model 55 is on SVRS.
    if (sigla == "MA") return AutorizadorNFe::SVAN;
    return AutorizadorNFe::SVRS;
}

// Every valid UF gets a value: four states have their own host, SP, AP, PE and RR go to SVSP, and
// all the rest to SVRS.
std::optional<AutorizadorCTe> autorizadorCTe(std::string_view uf) {
    const std::string sigla = normalizaUf(uf);
    if (!codigoUf(sigla)) return std::nullopt;
    if (sigla == "MG") return AutorizadorCTe::MG;
    if (sigla == "MS") return AutorizadorCTe::MS;
    if (sigla == "MT") return AutorizadorCTe::MT;
    if (sigla == "PR") return AutorizadorCTe::PR;
    if (sigla == "SP" || sigla == "AP" || sigla == "PE" || sigla == "RR") {
        return AutorizadorCTe::SVSP;
    }
    return AutorizadorCTe::SVRS;  // RS's own service runs on the SVRS hosts
}

// Every AutorizadorNFe enumerator has a row, so the empty view comes back only for a value outside
// the enum.
std::string_view nomeAutorizador(AutorizadorNFe autorizador) {
    for (const LinhaNFe& l : kConsultaNFe) {
        if (l.autorizador == autorizador) return l.nome;
    }
    return {};
}

std::string_view nomeAutorizador(AutorizadorCTe autorizador) {
    for (const LinhaCTe& l : kConsultaCTe) {
        if (l.autorizador == autorizador) return l.nome;
    }
    return {};
}

// Two ErroEndereco paths: the final throw for a value with no row, and doAmbiente's for a bad
// tpAmb.
std::string_view enderecoConsultaNFe(AutorizadorNFe autorizador, int ambiente) {
    for (const LinhaNFe& l : kConsultaNFe) {
        if (l.autorizador == autorizador) return doAmbiente(l.endereco, ambiente);
    }
    throw ErroEndereco("Autorizador de NF-e desconhecido.");
}

std::string_view enderecoConsultaCTe(AutorizadorCTe autorizador, int ambiente) {
    for (const LinhaCTe& l : kConsultaCTe) {
        if (l.autorizador == autorizador) return doAmbiente(l.endereco, ambiente);
    }
    throw ErroEndereco("Autorizador de CT-e desconhecido.");
}

std::string_view enderecoDistribuicaoNFe(int ambiente) {
    return doAmbiente(kDistribuicaoNFe, ambiente);
}

std::string_view enderecoRecepcaoEventoAN(int ambiente) {
    return doAmbiente(kRecepcaoEventoAN, ambiente);
}

// Order matters: ufDaChave checks the length before chave[34] is read, and the contingency digit
// is tested before the UF, so a key with an unknown UF code and a 6 at index 34 still gives SVCAN.
// Example: a key starting 35 with a 1 at index 34 gives SP; with a 7 there it gives SVCRS whatever
// the UF.
AutorizadorNFe autorizadorDaChaveNFe(std::string_view chave, std::string_view ufReserva) {
    const auto uf = ufDaChave(chave, "NF-e");
    switch (chave[34]) {
        case '6':
            return AutorizadorNFe::SVCAN;
        case '7':
            return AutorizadorNFe::SVCRS;
        default:
            break;
    }
    // The dereference holds because ufDaChave yields only siglas from kUfs, which autorizadorNFe
    // always accepts.
    if (uf) return *autorizadorNFe(*uf);
    // An empty ufReserva normalises to "", which matches no UF, so it leads to the throw.
    if (const auto reserva = autorizadorNFe(ufReserva)) return *reserva;
    throw ErroEndereco("UF da chave de acesso desconhecida (" + std::string(chave.substr(0, 2)) +
                       ") e UF do documento inválida (" + std::string(ufReserva) + ").");
}

// Same order as the NF-e version; here 7 gives SVRS and 8 gives SVSP.
AutorizadorCTe autorizadorDaChaveCTe(std::string_view chave, std::string_view ufReserva) {
    const auto uf = ufDaChave(chave, "CT-e");
    switch (chave[34]) {
        case '7':
            return AutorizadorCTe::SVRS;
        case '8':
            return AutorizadorCTe::SVSP;
        default:
            break;
    }
    if (uf) return *autorizadorCTe(*uf);
    if (const auto reserva = autorizadorCTe(ufReserva)) return *reserva;
    throw ErroEndereco("UF da chave de acesso desconhecida (" + std::string(chave.substr(0, 2)) +
                       ") e UF do documento inválida (" + std::string(ufReserva) + ").");
}

// --- EnderecosSefaz ---------------------------------------------------------

EnderecosSefaz::EnderecosSefaz(ConfigWebServices substitutos)
    : substitutos_(std::move(substitutos)) {}

// The UF is validated and the table address looked up before escolhe runs, so an unknown UF or a
// bad tpAmb throws even when the setting holds a replacement.
std::string EnderecosSefaz::consultaNFe(std::string_view uf, int ambiente) const {
    const auto autorizador = autorizadorNFe(uf);
    if (!autorizador) throw ErroEndereco("UF inválida para a consulta de NF-e: " + std::string(uf));
    return escolhe(substitutos_.NFeConsultaProtocolo4, enderecoConsultaNFe(*autorizador, ambiente));
}

// One setting covers every key: a replacement for NFeConsultaProtocolo4 is returned for all UFs
// and contingencies, but only after the key has passed autorizadorDaChaveNFe.
std::string EnderecosSefaz::consultaNFePorChave(std::string_view chave, int ambiente,
                                                std::string_view ufReserva) const {
    return escolhe(substitutos_.NFeConsultaProtocolo4,
                   enderecoConsultaNFe(autorizadorDaChaveNFe(chave, ufReserva), ambiente));
}

std::string EnderecosSefaz::consultaCTe(std::string_view uf, int ambiente) const {
    const auto autorizador = autorizadorCTe(uf);
    if (!autorizador) throw ErroEndereco("UF inválida para a consulta de CT-e: " + std::string(uf));
    return escolhe(substitutos_.CTeConsultaV4, enderecoConsultaCTe(*autorizador, ambiente));
}

std::string EnderecosSefaz::consultaCTePorChave(std::string_view chave, int ambiente,
                                                std::string_view ufReserva) const {
    return escolhe(substitutos_.CTeConsultaV4,
                   enderecoConsultaCTe(autorizadorDaChaveCTe(chave, ufReserva), ambiente));
}

// The environment is still checked through enderecoDistribuicaoNFe before a NFeDistribuicaoDFe
// replacement is returned.
std::string EnderecosSefaz::distribuicaoNFe(int ambiente) const {
    return escolhe(substitutos_.NFeDistribuicaoDFe, enderecoDistribuicaoNFe(ambiente));
}

std::string EnderecosSefaz::recepcaoEventoNFe(int ambiente) const {
    return escolhe(substitutos_.NFeRecepcaoEvento4, enderecoRecepcaoEventoAN(ambiente));
}

}  // namespace fiscora
