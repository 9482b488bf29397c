#pragma once
// What the tests of the recipient side share: a database with the schema, an
// own company whose certificate is the test PKI's client, the SEFAZ test
// server with the company's distribution sequence and event service, the
// program folder (nsu/, tmp/downloads) in a temporary folder, and the
// documents the distribution hands out.

#include <chrono>
#include <memory>
#include <string>

#include "ambiente_sefaz_teste.h"
#include "core/catalogo_mensagens.h"
#include "core/chave_segredo.h"
#include "core/codificador_segredo.h"
#include "core/segredo_no_ini.h"
#include "gerador_documentos.h"
#include "manifesto/consulta_destinadas.h"
#include "sefaz/sessao_sefaz.h"
#include "support/intake_teste.h"

namespace fiscora::teste {

inline constexpr const char* kEmpresaDestinada = "11222333000181";

// A summary of a note (resNFe 1.01) as the distribution sends it.
inline std::string resNFe(const std::string& chave, const std::string& cnpjEmitente,
                          const std::string& cSitNFe = "1", const std::string& vNF = "1234.56") {
    return "<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>" + chave +
           "</chNFe><CNPJ>" + cnpjEmitente +
           "</CNPJ><xNome>Fornecedor Resumido Ltda</xNome><IE>123456789</IE>"
           "<dhEmi>2026-11-10T09:15:00-03:00</dhEmi><tpNF>1</tpNF><vNF>" +
           vNF +
           "</vNF><digVal>ZGlnZXN0bw==</digVal><dhRecbto>2026-11-10T09:16:00-03:00</dhRecbto>"
           "<nProt>143260000000777</nProt><cSitNFe>" +
           cSitNFe + "</cSitNFe></resNFe>";
}

// A summary of an event (resEvento 1.01).
inline std::string resEvento(const std::string& chave, const std::string& tpEvento) {
    return "<resEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\">"
           "<cOrgao>91</cOrgao><CNPJ>" +
           std::string(kEmpresaDestinada) + "</CNPJ><chNFe>" + chave +
           "</chNFe><dhEvento>2026-11-12T08:00:00-03:00</dhEvento><tpEvento>" + tpEvento +
           "</tpEvento><nSeqEvento>1</nSeqEvento><xEvento>Evento</xEvento>"
           "<dhRecbto>2026-11-12T08:00:01-03:00</dhRecbto><nProt>891260000000001</nProt>"
           "</resEvento>";
}

class DestinadasTeste : public IntakeTeste {
protected:
    DestinadasTeste() : servidor(opcoesServidor(pkiTeste().servidor)) {
        config.Empresas = {{kEmpresaDestinada, "Empresa do teste"}};
        config.Certificados.LibSSL = 9;
        config.Certificados.CNPJ_PADRAO = kEmpresaDestinada;
        config.SEFAZ.UF = "RS";
        config.SEFAZ.Ambiente = 2;
        config.WebServices = servidor.enderecos();
        config.WebServices.CAFile = pkiTeste().caPem.string();
        config.Processamento.DirTemp = (programa / "tmp").string();
        programa.escreve(
            "kvoDEdA.ini",
            "[Certificados]\n" + std::string(kEmpresaDestinada) +
                "_C=" + pkiTeste().cliente.pfx.string() + "\n" + kEmpresaDestinada +
                "_P=" + segredoParaIni(codifica(pkiTeste().cliente.senha, kChavePadrao)) + "\n");
        registraMensagensDoSistema(mensagens);
        certificados.carregaCertificados(config, ini, mensagens);
        ConfiguracaoSefaz s;
        s.nfe = servicoTeste("NFe");
        s.cte = servicoTeste("CTe");
        sessao = std::make_unique<SessaoSefaz>(s, config.WebServices, certificados);
    }

    ContextoDestinadas contexto() {
        ContextoDestinadas c{ambiente, *sessao, programa.caminho()};
        c.configuracao = &ini;
        c.agora = [this] { return std::chrono::system_clock::time_point(servidor.agora()); };
        return c;
    }

    // `quantos` full notes addressed to the company, appended to its
    // sequence; their keys in NSU order.
    std::vector<std::string> acrescentaNotas(int quantos, int itens = 2) {
        std::vector<DocumentoServido> docs;
        std::vector<std::string> chaves;
        for (int i = 0; i < quantos; ++i) {
            gerador::OpcoesNFe o;
            o.destinatario = kEmpresaDestinada;
            o.itens = itens;
            auto d = gerador.geraNFe(o);
            chaves.push_back(d.chave);
            docs.push_back({"procNFe_v4.00.xsd", std::move(d.xml)});
        }
        servidor.acrescentaDocumentos(kEmpresaDestinada, std::move(docs));
        return chaves;
    }

    std::filesystem::path downloads() const { return programa / "tmp" / "downloads"; }

    std::int64_t conta(const std::string& sql, const Parametros& p = {}) {
        return conexao().inteiro(sql, p);
    }

    ServidorSefazTeste servidor;
    PastaTemporaria programa;
    ArquivoConfig ini{programa.caminho(), std::string(kChavePadrao)};
    CatalogoMensagens mensagens;
    TabelaCertificados certificados;
    std::unique_ptr<SessaoSefaz> sessao;
    gerador::GeradorDocumentos gerador{13};
};

}  // namespace fiscora::teste
