#include <ostream>

#include "comando.h"
#include "core/datas.h"
#include "sefaz_cons.h"

namespace fiscora::cons {

int comandoCertificados(Contexto& ctx, const std::vector<std::string>& args) {
    if (!args.empty()) throw ErroUso{"este comando não tem argumentos."};
    const auto dm = preparaSefazCons(ctx);
    const auto& tabela = dm->certificados.certificados();
    if (tabela.empty()) {
        ctx.out << kNenhumCertificadoConfigurado << '\n';
        return kSucesso;
    }
    const auto agora = std::chrono::system_clock::now();
    for (const TCerts& c : tabela) {
        ctx.out << c.Razao << " | " << c.CNPJ << '\n'
                << "  certificado: " << (c.Numero.empty() ? "(nenhum)" : c.Numero) << '\n'
                << "  validade configurada: " << formataData(c.Validade) << '\n';
        if (c.Certificado) {
            ctx.out << "  no certificado: CNPJ " << c.Certificado->cnpj << ", série "
                    << c.Certificado->serial << ", válido até "
                    << formataData(c.Certificado->validade)
                    << (c.Certificado->valido(agora) ? "" : " (VENCIDO OU AINDA NÃO VÁLIDO)")
                    << '\n';
        } else if (!c.FalhaCertificado.empty()) {
            ctx.out << "  não pôde ser lido: " << c.FalhaCertificado << '\n';
        }
    }
    return kSucesso;
}

}  // namespace fiscora::cons
