#include <ostream>

#include "app/trava_manifesto.h"
#include "comando.h"
#include "manifesto_cons.h"

namespace fiscora::cons {

int comandoCiclo(Contexto& ctx, const std::vector<std::string>& args) {
    if (!args.empty()) throw ErroUso{"argumento inesperado: " + args.front()};
    // One cycle at a time per installation, whoever runs it (a timer, the
    // desktop's manifest task).
    const auto trava = TravaManifesto::adquire(ctx.pasta, "FiscoraCons ciclo");
    if (!trava) {
        ctx.err << "FiscoraCons ciclo: " << mensagemTravaOcupada(ctx.pasta) << '\n';
        return kFalha;
    }
    ManifestoCons manifesto(ctx);
    const ResultadoCiclo r = executaCiclo(manifesto.ciclo());
    ctx.out << "Empresas consultadas: " << r.empresasConsultadas
            << "; aguardando a hora do SEFAZ: " << r.empresasAdiadas
            << "; documentos recebidos: " << r.documentos << ".\n"
            << r.arquivos.resumo() << '\n';
    for (const std::string& f : r.falhas) ctx.err << "FiscoraCons ciclo: " << f << '\n';
    return r.ok ? kSucesso : kFalha;
}

}  // namespace fiscora::cons
