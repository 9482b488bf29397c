/*
 * Consults a key in three stages: the Verificar switch, then the age marker, then the SEFAZ
 * service, whose answer is parsed into ProtocoloConsulta. Any std::exception from the service, the
 * parsing or the envelope lookup becomes a false return, with a kErroNaConsulta-prefixed message.
 * The marker stage can set status and message without the service ever being called.
 */
#include "intake/consulta_protocolo.h"

#include <charconv>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "core/datas.h"
#include "fiscal/xml_seguro.h"

namespace fiscora {
namespace {

// Measured in whole days in either direction from hoje.
constexpr int kDiasConsultaMaxima = 180;

// Keeps an exception's text on a single line inside mensagem.
std::string semQuebras(std::string_view texto) {
    std::string r;
    for (char c : texto) {
        if (c != '\r' && c != '\n') r += c;
    }
    return r;
}

// The retConsSit element: the root of the bare answer, or inside a SOAP
// envelope when the service's answer is handed over whole.
NoXml retornoDe(const DocumentoXml& documento, Acervo tipo) {
    const NoXml raiz = documento.raiz();
    // Matching on the local name ignores any namespace prefix on the envelope; the throw is caught
    // in consultaProtocolo.
    if (raiz.nomeLocal() != "Envelope") return raiz;
    const NoXml ret = raiz.descendente(tipo == Acervo::CTe ? "retConsSitCTe" : "retConsSitNFe");
    if (!ret) throw std::runtime_error("Resposta do SEFAZ sem retorno da consulta");
    return ret;
}

std::chrono::sys_days diaDe(std::chrono::year_month_day d) {
    return std::chrono::sys_days{d};
}

// A marker names a key SEFAZ no longer answers for when its date lies more
// than 180 days away; nullopt when the marker does not settle the matter.
std::optional<bool> resolveMarcador(Acervo tipo, ProtocoloConsulta& protocolo,
                                    std::string_view marcador, std::chrono::year_month_day hoje,
                                    Prompt& prompt) {
    if (marcador.empty()) return std::nullopt;
    // Without a '|', the whole marker is the origin and the date text is empty.
    const auto barra = marcador.find('|');
    const std::string_view origem = marcador.substr(0, barra);
    const auto data =
        leData(barra == std::string_view::npos ? std::string_view() : marcador.substr(barra + 1));
    if (!data) return std::nullopt;
    // The absolute value means a date in the future also counts: 181 days apart skips the
    // consultation, 180 still consults.
    const auto dias = std::abs((diaDe(hoje) - diaDe(*data)).count());
    if (dias <= kDiasConsultaMaxima) return std::nullopt;
    protocolo.status = tipo == Acervo::CTe ? "731" : "999";
    protocolo.mensagem = "Rejeição: Consulta a uma Chave de Acesso muito antiga";
    // Only the "CONS" origin refuses the document; every other origin gets true, so the document
    // may be filed without a consultation.
    if (origem == "CONS") {
        prompt.erro(protocolo.status + " - " + protocolo.mensagem);
        return false;
    }
    return true;
}

bool consultaELe(ConsultaSefaz* sefaz, Acervo tipo, std::string_view chave,
                 std::string_view cnpjCertificado, ProtocoloConsulta& protocolo,
                 std::string_view uf) {
    if (sefaz == nullptr) throw std::runtime_error("serviço do SEFAZ não disponível");
    // CT-e is always asked with an empty certificate CNPJ, which means the default certificate.
    protocolo.resposta = tipo == Acervo::CTe ? sefaz->consultaCTe(chave, uf, {})
                                             : sefaz->consultaNFe(chave, uf, cnpjCertificado);

    // resposta is stored before parsing, so it holds the raw answer even when parsing throws.
    const DocumentoXml documento = DocumentoXml::analisa(escapaEComercialSolto(protocolo.resposta));
    const NoXml ret = retornoDe(documento, tipo);
    protocolo.status = ret.texto("cStat");
    protocolo.mensagem = ret.texto("xMotivo");

    bool pode = false;
    const NoXml prot = ret.filho(tipo == Acervo::CTe ? "protCTe" : "protNFe");
    // A protocol number found under protNFe or protCTe is what makes the document fileable by
    // default.
    if (const NoXml nProt = prot.primeiroFilho().filho("nProt")) {
        protocolo.numero = nProt.texto();
        pode = true;
    }
    // These codes override the default: 217 and 526 allow filing with the number cleared, and 656
    // refuses even when an nProt was found.
    if (protocolo.status == "217" || protocolo.status == "526") {
        protocolo.numero.clear();
        pode = true;
    } else if (protocolo.status == "656") {
        protocolo.numero.clear();
        pode = false;
    }
    return pode;
}

}  // namespace

std::int64_t statusNumerico(std::string_view cStat) {
    std::int64_t n = 0;
    const auto [fim, erro] = std::from_chars(cStat.data(), cStat.data() + cStat.size(), n);
    // "217" gives 217; "", "abc" and "12x" give 999.
    const bool numero = !cStat.empty() && erro == std::errc() && fim == cStat.data() + cStat.size();
    return numero ? n : 999;
}

bool consultaProtocolo(const Configuracao& config, Prompt& prompt, ConsultaSefaz* sefaz,
                       Acervo tipo, std::string_view chave, std::string_view cnpjCertificado,
                       ProtocoloConsulta& protocolo, std::string_view marcador,
                       std::string_view uf) {
    return consultaProtocolo(config, prompt, sefaz, tipo, chave, cnpjCertificado, protocolo,
                             marcador, uf, fiscora::hoje());
}

bool consultaProtocolo(const Configuracao& config, Prompt& prompt, ConsultaSefaz* sefaz,
                       Acervo tipo, std::string_view chave, std::string_view cnpjCertificado,
                       ProtocoloConsulta& protocolo, std::string_view marcador, std::string_view uf,
                       std::chrono::year_month_day hoje) {
    if (!config.SEFAZ.Verificar) return true;
    // The test checks whether a value is present, not what it is, so a marker that settles on
    // false also returns here.
    if (const auto decidido = resolveMarcador(tipo, protocolo, marcador, hoje, prompt)) {
        return *decidido;
    }
    try {
        return consultaELe(sefaz, tipo, chave, cnpjCertificado, protocolo, uf);
    } catch (const std::exception& e) {
        // status and resposta keep whatever was stored before the failure.
        protocolo.mensagem = std::string(kErroNaConsulta) + semQuebras(e.what());
        return false;
    }
}

}  // namespace fiscora
