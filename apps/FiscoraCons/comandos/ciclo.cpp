// FiscoraCons ciclo: one unattended cycle of the automatic task.

#include <ostream>

#include "app/trava_manifesto.h"
#include "comando.h"
#include "manifesto_cons.h"

namespace fiscora::cons {
namespace {

// Takes the installation lock and runs one cycle. It prints the counters and file summary to out,
// then each failure to err. The exit status follows r.ok alone.
int executa(Contexto& ctx, const Argumentos&) {
    // One cycle at a time per installation, whoever runs it (a timer, the
    // desktop's manifest task).
    const auto trava = TravaManifesto::adquire(ctx.pasta, "FiscoraCons ciclo");
    // When the lock cannot be taken, the command stops with kFalha before any ManifestoCons is
    // built.
    if (!trava) {
        ctx.err << "FiscoraCons ciclo: " << mensagemTravaOcupada(ctx.pasta) << '\n';
        return kFalha;
    }
    ManifestoCons manifesto(ctx);
    // The summary is printed even when failures happened; the failures follow it on the error
    // stream.
    const ResultadoCiclo r = executaCiclo(manifesto.ciclo());
    ctx.out << "Empresas consultadas: " << r.empresasConsultadas
            << "; aguardando a hora do SEFAZ: " << r.empresasAdiadas
            << "; documentos recebidos: " << r.documentos << ".\n"
            << r.arquivos.resumo() << '\n';
    // Each failure gets its own line with the command prefix, so a log can be filtered by it.
    for (const std::string& f : r.falhas) ctx.err << "FiscoraCons ciclo: " << f << '\n';
    return r.ok ? kSucesso : kFalha;
}

}  // namespace

const Comando& comandoCiclo() {
    static const Comando c{
        .nome = "ciclo",
        .resumo = "executa um ciclo da tarefa automática (para cron ou timer do systemd)",
        .ajuda =
            "Na ordem: o processamento das pastas (quando Processar está ligado), os XML\n"
            "deixados na pasta de downloads, a consulta de notas destinadas de cada empresa\n"
            "com certificado (com a verificação de eventos, a ciência e a confirmação que as\n"
            "configurações pedem e o processamento dos XML baixados), a verificação de\n"
            "cancelamentos (DiasCanc) e a integração com o ERP (tabela SNFETNMQLV). Uma\n"
            "empresa que ainda deve esperar a hora do SEFAZ é pulada, com registro no log.\n"
            "Ctrl+C ou SIGTERM interrompe no próximo arquivo, lote ou pedido. Termina com 0\n"
            "somente quando todas as etapas fizeram seu trabalho (interrompido: 1).",
        .executa = executa,
    };
    return c;
}

}  // namespace fiscora::cons
