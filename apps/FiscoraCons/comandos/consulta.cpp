// FiscoraCons consulta: the protocol of one NF-e or CT-e key asked of SEFAZ.

#include <ostream>

#include "comando.h"
#include "fiscal/chave_acesso.h"
#include "sefaz/cliente_soap.h"
#include "sefaz/enderecos_sefaz.h"
#include "sefaz/servico_consulta_protocolo.h"
#include "sefaz_cons.h"

namespace fiscora::cons {
namespace {

// The key and its model are checked before any settings or network work. A bad key therefore
// raises ErroUso rather than returning kFalha.
int executa(Contexto& ctx, const Argumentos& args) {
    const std::string& chave = args.posicionais()[0];
    const std::string cnpj = args.valor("--cnpj").value_or("");
    if (!chaveAcessoValida(chave)) throw ErroUso{"chave de acesso inválida: " + chave};
    // The model is the two characters at zero-based offsets 20 and 21 of the key. If they are "57"
    // or "67", the query goes to the CT-e service.
    const std::string modelo = chave.substr(20, 2);
    if (modelo != "55" && modelo != "57" && modelo != "67") {
        throw ErroUso{"a chave não é de NF-e (55) nem de CT-e (57, 67): modelo " + modelo};
    }

    const auto dm = preparaSefazCons(ctx);
    // Without a SEFAZ setup from an own company, nothing can be asked.
    if (!dm->sefaz) {
        ctx.err << "FiscoraCons consulta: nenhuma empresa própria configurada (seção Empresas).\n";
        return kFalha;
    }
    // An empty --cnpj is passed as it is. Per the help text, that selects the default company's
    // certificate.
    if (!dm->certificados.selecionaCertificado(cnpj)) {
        ctx.err << "FiscoraCons consulta: " << kNenhumCertificadoConfigurado << '\n';
        return kFalha;
    }
    try {
        // Only model 55 uses the NF-e service and query. Models 57 and 67 both use the CT-e ones.
        const bool nfe = modelo == "55";
        const ServicoSefaz& servico = nfe ? dm->sefaz->nfe : dm->sefaz->cte;
        // The client combines the chosen service's transport, checked against WebServices/CAFile,
        // with the identity of the certificate just selected.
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

}  // namespace

const Comando& comandoConsulta() {
    static const Comando c{
        .nome = "consulta",
        .resumo = "consulta a situação de uma NF-e ou CT-e no SEFAZ",
        .ajuda =
            "Consulta o protocolo da chave (NF-e, modelo 55; CT-e, modelos 57 e 67) no\n"
            "serviço do SEFAZ que a atende, com o certificado da empresa --cnpj (ou o da\n"
            "empresa padrão, Certificados/CNPJ_PADRAO). Mostra cStat, xMotivo e o número\n"
            "do protocolo. Nada é gravado. Termina com 0 quando a consulta foi respondida.",
        .opcoes = {{.nome = "--cnpj",
                    .valor = "CNPJ",
                    .ajuda = "a empresa cujo certificado consulta"}},
        .posicionais = {{"CHAVE"}},
        .executa = executa,
    };
    return c;
}

}  // namespace fiscora::cons
