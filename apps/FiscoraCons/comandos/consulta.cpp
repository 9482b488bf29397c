#include <ostream>

#include "comando.h"
#include "fiscal/chave_acesso.h"
#include "sefaz/cliente_soap.h"
#include "sefaz/enderecos_sefaz.h"
#include "sefaz/servico_consulta_protocolo.h"
#include "sefaz_cons.h"

namespace fiscora::cons {

int comandoConsulta(Contexto& ctx, const std::vector<std::string>& args) {
    std::string chave;
    std::string cnpj;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--cnpj" && i + 1 < args.size()) {
            cnpj = args[++i];
        } else if (chave.empty()) {
            chave = args[i];
        } else {
            throw ErroUso{"argumento inesperado: " + args[i]};
        }
    }
    if (!chaveAcessoValida(chave)) throw ErroUso{"chave de acesso inválida: " + chave};
    const std::string modelo = chave.substr(20, 2);
    if (modelo != "55" && modelo != "57" && modelo != "67") {
        throw ErroUso{"a chave não é de NF-e (55) nem de CT-e (57, 67): modelo " + modelo};
    }

    const auto dm = preparaSefazCons(ctx);
    if (!dm->sefaz) {
        ctx.err << "FiscoraCons consulta: nenhuma empresa própria configurada (seção Empresas).\n";
        return kFalha;
    }
    if (!dm->certificados.selecionaCertificado(cnpj)) {
        ctx.err << "FiscoraCons consulta: " << kNenhumCertificadoConfigurado << '\n';
        return kFalha;
    }
    try {
        const bool nfe = modelo == "55";
        const ServicoSefaz& servico = nfe ? dm->sefaz->nfe : dm->sefaz->cte;
        const ClienteSoap cliente(transporteDe(servico, dm->config.WebServices.CAFile),
                                  dm->certificados.abreAplicado().identidade);
        const EnderecosSefaz enderecos(dm->config.WebServices);
        const ResultadoConsultaProtocolo r =
            nfe ? consultaProtocoloNFe(cliente, servico, enderecos, chave, servico.uf)
                : consultaProtocoloCTe(cliente, servico, enderecos, chave, servico.uf);
        ctx.out << "cStat: " << r.cStat << "\nxMotivo: " << r.xMotivo << "\nProtocolo: " << r.nProt
                << '\n';
    } catch (const std::exception& e) {
        ctx.err << "FiscoraCons consulta: " << e.what() << '\n';
        return kFalha;
    }
    return kSucesso;
}

}  // namespace fiscora::cons
