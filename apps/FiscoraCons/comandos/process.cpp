// FiscoraCons processa: the folder run over the configured folders or the
// given ones.

#include <ostream>

#include "comando.h"
#include "core/journal_console.h"
#include "intake/pasta_processamento.h"
#include "intake_cons.h"
#include "parada.h"
#include "manifesto/verifica_cancelamentos.h"

namespace fiscora::cons {
namespace {

// PASTA is optional and repeats, so an empty list means the configured folders are run instead.
int executa(Contexto& ctx, const Argumentos& args) {
    const std::vector<std::string>& pastas = args.posicionais();
    IntakeCons intake(ctx);
    JournalConsole journal(ctx.out, saidaEhTerminal());
    Contagem contagem;
    // The stop flag is handed to the run, which per the help text checks it between files, so
    // Ctrl+C stops before the next file.
    std::atomic<bool>& parar = paradaPorSinal();
    EventosPasta eventos;
    // The lambda captures intake by reference, so it is valid only while intake lives; that covers
    // the whole run below.
    eventos.verificaCancelamentos = [&intake] {
        verificaCancelamentos(intake.ambiente(), intake.dm().consultaSefaz());
    };
    // Counted when final: a file may be offered again later in the run.
    eventos.aoConcluirArquivo = [&contagem](const std::filesystem::path&,
                                            const SituacaoArquivo& situacao) {
        contagem.registra(situacao);
    };
    // The run gets the uncounted offer, because outcomes are tallied only by aoConcluirArquivo.
    // Counting each offer would count a re-offered file twice.
    ProcessamentoPasta run(intake.ambiente(), journal, intake.oferta(), parar, eventos);

    bool completo = true;
    if (pastas.empty()) {
        completo = run.processaTodas(false);
    } else {
        journal.limpa();
        for (const auto& pasta : pastas) {
            // Each given folder is made absolute against the current directory. The loop stops at
            // the first folder that does not complete and leaves the rest unvisited.
            completo = run.processaPasta(std::filesystem::absolute(pasta).string(), false, false);
            if (!completo) break;
        }
    }
    ctx.out << contagem.resumo() << '\n';
    if (!completo) ctx.err << "FiscoraCons " << ctx.comando << ": interrompido antes do fim.\n";
    // Success needs both a complete run and zero failures; a complete run with one failed file
    // returns kFalha.
    return completo && contagem.falhas == 0 ? kSucesso : kFalha;
}

}  // namespace

const Comando& comandoProcessa() {
    static const Comando c{
        .nome = "processa",
        .nomeIngles = "process",
        .resumo = "processa as pastas configuradas (ou as pastas dadas)",
        .ajuda =
            "Percorre as pastas (Saidas/Diretorio, Diretorio1, ... quando nenhuma é dada),\n"
            "descompacta os arquivos compactados, oferece cada XML aos importadores e move\n"
            "ou exclui os arquivos como as configurações mandam. Mostra o diário e um\n"
            "resumo. Ctrl+C interrompe antes do próximo arquivo. Termina com 1 quando foi\n"
            "interrompido ou algum arquivo falhou.",
        .posicionais = {{.nome = "PASTA", .opcional = true, .repete = true}},
        .executa = executa,
    };
    return c;
}

}  // namespace fiscora::cons
