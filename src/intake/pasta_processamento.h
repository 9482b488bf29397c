#pragma once
// The folder run: walks a watched folder (and, with `ProcSubPastas`, its
// subfolders, deepest first), unpacks its archives, offers each XML file to
// the importers in name order, journals the outcome of each file, writes the
// log rows of files nobody took or that failed, and then moves, copies or
// deletes each file as the settings say, once the group of files it was
// filed with is committed. Two kinds of file are held back and offered again
// when the folder root's files have all been offered: an event whose note is
// not on file yet (SEFAZ's names put "<key>-110111-procEventoNFe.xml" before
// "<key>-procNFe.xml"), and a file whose filing met another program's work
// in progress. No window code: the front end shows the journal and
// `AndamentoPasta`, and sets the stop flag.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/journal.h"
#include "intake/ambiente_intake.h"
#include "intake/descompacta.h"
#include "intake/lote_arquivos.h"
#include "intake/oferta.h"
#include "intake/trata_arquivo.h"

namespace fiscora {

// What the processing page shows of the current folder.
struct AndamentoPasta {
    std::filesystem::path pasta;           // folder being handled
    int posicao = 0;                       // files handled (the bar's position)
    int total = 0;                         // files listed (the bar's maximum)
    std::string contador = "0/0";          // "<file being offered>/<total>"
    std::string status = "Processamento";  // with the estimate once files are handled
    std::chrono::milliseconds decorrido{0};
    std::chrono::milliseconds estimado{0};  // time still needed for this folder
    bool podeParar = false;                 // while files are being offered
};

// "Processamento - Tempo estimado : [ mm:ss ]"; minutes keep counting past
// the hour rather than wrapping.
std::string textoEstimativa(std::chrono::milliseconds estimado);

// The front end's hooks; both may be empty.
struct EventosPasta {
    // Called whenever the page would be redrawn: before and after each file
    // and after each archive. The front end draws and lets its event loop
    // run here, which is how a stop button gets pressed mid-run.
    std::function<void(const AndamentoPasta&)> aoAtualizar;
    // Called before the first file and then every 1000 files, for a front end
    // that keeps working lists open to refresh them so that long runs do not
    // hold ever-growing result sets.
    std::function<void()> aoRecarregar;
    // After each folder root when DiasCanc is above 0: the re-check of
    // recent incoming notes, which needs SEFAZ (the front end supplies it).
    std::function<void()> verificaCancelamentos;
    // After each folder root, for a front end that shows counters.
    std::function<void()> aoConcluirRaiz;
    // Once per file, when its outcome is final: after its group was
    // committed and the file moved or deleted, when its group's commit
    // failed (failed), or when it is left in place for the next run because
    // other programs' work kept standing in its way (failed).
    std::function<void(const std::filesystem::path&, const SituacaoArquivo&)> aoConcluirArquivo;
};

class ProcessamentoPasta {
public:
    // `parar` is the stop flag the front end sets (a stop button, a signal);
    // it is read before each file and cleared when a folder root ends.
    ProcessamentoPasta(AmbienteIntake& ambiente, Journal& journal, Oferta oferta,
                       std::atomic<bool>& parar, EventosPasta eventos = {});

    // One folder root. `limpar` clears the journal first; `automatico` marks
    // a run nobody watches, which nothing here tells apart yet (only the XML
    // analysis window of watched runs will). Returns false when the user
    // stopped it.
    bool processaPasta(const std::string& pastaRaiz, bool limpar, bool automatico);

    // Every folder of the folder list in order, after clearing the journal;
    // stops after a folder root that was stopped. Returns false then.
    bool processaTodas(bool automatico);

    const AndamentoPasta& andamento() const { return andamento_; }
    void defineLimites(const LimitesDescompactacao& limites) { limites_ = limites; }
    void defineLimitesLote(const LimitesLote& limites) { limitesLote_ = limites; }

private:
    enum class Adiamento { AguardaNota, Conflito };
    struct Adiado {
        std::filesystem::path arquivo;
        Adiamento motivo;
    };

    // Depth first: subfolders (names without a dot, never "zip") before the
    // folder itself.
    void percorreSubpastas(const std::filesystem::path& pasta);
    // One folder: unpack, list, offer and post-process its files. Returns
    // false when the stop flag ended it.
    bool processaArquivos(const std::filesystem::path& pasta);
    // Which reasons may still hold a file back when it is offered.
    struct Adiavel {
        bool aguardaNota = true;
        bool conflito = true;
    };
    // Offers one file; returns why it is held back, or nothing when its
    // outcome is settled (journalled, and its post-processing queued).
    std::optional<Adiamento> ofereceArquivo(const std::filesystem::path& arquivo,
                                            LoteArquivos& lote, Adiavel adiavel);
    // The held-back files of the folder root, offered again.
    void retomaAdiados();
    void removePastasEsvaziadas(const std::vector<Adiado>& adiados);
    void concluiArquivo(const std::filesystem::path& arquivo, const SituacaoArquivo& situacao);
    void fechaLote(LoteArquivos& lote);
    void registra(const std::filesystem::path& arquivo, std::string mensagem, std::string chave);
    void atualiza();
    void reiniciaAndamento();

    AmbienteIntake& ambiente_;
    Journal& journal_;
    Oferta oferta_;
    std::atomic<bool>& parar_;
    EventosPasta eventos_;
    LimitesDescompactacao limites_;
    LimitesLote limitesLote_;
    AndamentoPasta andamento_;
    std::filesystem::path raiz_;
    std::vector<Adiado> adiados_;
};

}  // namespace fiscora
