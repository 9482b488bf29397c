#pragma once
// The settings sections that send a desktop installation's SEFAZ services to
// the HTTPS test server and sign in with the test PKI's company certificate,
// as the parameters program writes them.

#include <string>

#include "core/chave_segredo.h"
#include "core/codificador_segredo.h"
#include "core/segredo_no_ini.h"
#include "janela_teste.h"
#include "sefaz/ambiente_sefaz_teste.h"

namespace fiscora::teste {

inline std::string secoesSefaz(const ServidorSefazTeste& servidor) {
    const ConfigWebServices ws = servidor.enderecos();
    const std::string cnpj = kEmpresaPropria;
    return "[Certificados]\nLibSSL=9\nCNPJ_PADRAO=" + cnpj + "\n" + cnpj +
           "_C=" + pkiTeste().cliente.pfx.string() + "\n" + cnpj +
           "_P=" + segredoParaIni(codifica(pkiTeste().cliente.senha, kChavePadrao)) +
           "\n[WebServices]\nCAFile=" + pkiTeste().caPem.string() +
           "\nNFeConsultaProtocolo4=" + ws.NFeConsultaProtocolo4 +
           "\nNFeRecepcaoEvento4=" + ws.NFeRecepcaoEvento4 + "\nCTeConsultaV4=" + ws.CTeConsultaV4 +
           "\n";
}

}  // namespace fiscora::teste
