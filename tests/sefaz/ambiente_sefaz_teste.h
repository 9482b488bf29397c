#pragma once
// What the tests of the SEFAZ calls share: identities from the test PKI
// opened as the program opens them, the project's official schemas read in
// place, and a server of ours with a client configured to reach it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/configuracao_sefaz.h"
#include "fiscal/amostras.h"
#include "support/servidores/pki_teste.h"
#include "sefaz/certificado_pkcs12.h"
#include "sefaz/cliente_soap.h"
#include "sefaz/enderecos_sefaz.h"
#include "support/servidores/servidor_sefaz_teste.h"

namespace fiscora::teste {

inline IdentidadeCertificado identidadeDe(const CertificadoTeste& certificado) {
    return abrePkcs12(certificado.pfx, certificado.senha).identidade;
}

inline std::filesystem::path pastaSchemasOficiais() {
    return FISCORA_SCHEMAS_OFICIAIS;
}

// The settings of a service in homologation, with the official schemas.
inline ServicoSefaz servicoTeste(const char* familia, int timeoutMs = 10000) {
    ServicoSefaz s;
    s.timeoutMs = timeoutMs;
    s.ambiente = kAmbienteHomologacao;
    s.uf = "RS";
    s.pastaSchemas = pastaSchemasOficiais() / familia;
    return s;
}

inline OpcoesServidor opcoesServidor(const ServidorTeste& certificado, bool xmlsec1 = false) {
    const PkiTeste& pki = pkiTeste();
    OpcoesServidor o;
    o.certificado = certificado.certPem;
    o.chave = certificado.chavePem;
    o.caClientes = pki.caPem;
    o.pastaSchemas = pastaSchemasOficiais();
    o.verificaComXmlsec1 = xmlsec1;
    return o;
}

// A server with the trusted certificate, the NF-e and CT-e settings, the
// address table sent to the server, and a client with the valid identity.
class SefazTeste : public ::testing::Test {
protected:
    explicit SefazTeste(bool xmlsec1 = false)
        : servidor_(opcoesServidor(pkiTeste().servidor, xmlsec1)),
          enderecos_(servidor_.enderecos()),
          nfe_(servicoTeste("NFe")),
          cte_(servicoTeste("CTe")),
          cliente_(clienteCom(pkiTeste().cliente)) {}

    std::unique_ptr<ClienteSoap> clienteCom(const CertificadoTeste& certificado,
                                            int timeoutMs = 10000) const {
        TransporteSefaz t = transporteDe(servicoTeste("NFe", timeoutMs), pkiTeste().caPem);
        return std::make_unique<ClienteSoap>(std::move(t), identidadeDe(certificado));
    }

    ServidorSefazTeste servidor_;
    EnderecosSefaz enderecos_;
    ServicoSefaz nfe_;
    ServicoSefaz cte_;
    std::unique_ptr<ClienteSoap> cliente_;
};

}  // namespace fiscora::teste
