// FiscoraCons certificados: the certificate table of the own companies.

#include <ostream>

#include "comando.h"
#include "core/datas.h"
#include "sefaz_cons.h"

namespace fiscora::cons {
namespace {

// Prints one block per entry of the certificate table. An empty table prints a notice and still
// ends with kSucesso.
int executa(Contexto& ctx, const Argumentos&) {
    const auto dm = preparaSefazCons(ctx);
    const auto& tabela = dm->certificados.certificados();
    if (tabela.empty()) {
        ctx.out << kNenhumCertificadoConfigurado << '\n';
        return kSucesso;
    }
    // One clock reading serves every entry, so all validity checks compare against the same
    // instant.
    const auto agora = std::chrono::system_clock::now();
    for (const TCerts& c : tabela) {
        ctx.out << c.Razao << " | " << c.CNPJ << '\n'
                << "  certificado: " << (c.Numero.empty() ? "(nenhum)" : c.Numero) << '\n'
                << "  validade configurada: " << formataData(c.Validade) << '\n';
        // A certificate that was loaded shows its own CNPJ, serial and validity. Otherwise the
        // load error is printed if there is one. With neither, the block ends after the configured
        // validity.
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

}  // namespace

const Comando& comandoCertificados() {
    static const Comando c{
        .nome = "certificados",
        .resumo = "lista os certificados digitais das empresas próprias",
        .ajuda =
            "Uma entrada por empresa da seção Empresas: o certificado configurado (arquivo\n"
            "ou número de série), a validade configurada e o que o próprio certificado\n"
            "diz (CNPJ, série, validade). Senhas nunca são mostradas.",
        .executa = executa,
    };
    return c;
}

}  // namespace fiscora::cons
