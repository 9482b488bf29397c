#pragma once
// A folder run over real folders and a fresh embedded database, with an
// offer that stands in for the importers and decides by the file's content:
//   "<nfe"    imported NF-e        "<cte"  imported CT-e
//   "<existe" NF-e already on file "<erro" the importer throws
//   "<log"    the importer writes a log row of its own and files nothing
//   "<evento" a CC-e, taken once a "<nfe" file was offered (after
//             `conflitosEvento` offers that meet another program's work),
//             until then an event waiting for its note
//   "<conflito" another program's work in the way (ErroConflito) for the
//             first `conflitos` offers of such files, then an imported NF-e
//   "<recusado" a cancellation refused with a log row of its own
//   anything else: nobody takes the file.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/modos_execucao.h"
#include "db/registro_eventos.h"
#include "intake/pasta_processamento.h"
#include "support/banco_teste.h"
#include "support/journal_gravado.h"
#include "support/pasta_temporaria.h"
#include "support/prompt_gravado.h"

namespace fiscora::teste {

// The log row of a file that no importer took.
constexpr const char* naoReconhecido =
    "Arquivo não reconhecido como Documento Fiscal ou não faz referencia á nenhum documento já "
    "processado!";

struct LinhaLog {
    std::string mensagem, tipoLog, tipoNota, chave, arquivo;
    bool operator==(const LinhaLog&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const LinhaLog& l) {
    return os << '{' << l.mensagem << " | " << l.tipoLog << " | " << l.tipoNota << " | " << l.chave
              << " | " << l.arquivo << '}';
}

class ExecucaoPasta : public ComBancoTeste {
protected:
    ExecucaoPasta() {
        banco.criaEsquema();
        std::filesystem::create_directories(raiz);
        config.Processamento.DirTemp = (pasta / "tmp/").string();
    }

    ResultadoOferta oferece(const std::filesystem::path& arquivo) {
        oferecidos.push_back(std::filesystem::relative(arquivo, raiz).string());
        if (aoOferecer) aoOferecer(arquivo);
        std::ifstream in(arquivo, std::ios::binary);
        const std::string conteudo{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
        auto contem = [&](const char* marca) { return conteudo.find(marca) != std::string::npos; };
        if (contem("<conflito")) {
            if (conflitos > 0) {
                --conflitos;
                throw ErroConflito("deadlock");
            }
            notaOferecida = true;
            return {true, false, TipoDocumento::NFe};
        }
        if (contem("<nfe")) {
            notaOferecida = true;
            return {true, false, TipoDocumento::NFe};
        }
        if (contem("<evento")) {
            if (notaOferecida && conflitosEvento > 0) {
                --conflitosEvento;
                throw ErroConflito("update conflicts with concurrent update");
            }
            if (notaOferecida) return {true, false, TipoDocumento::CCe};
            ResultadoOferta aguarda;
            aguarda.aguardaNota = true;
            return aguarda;
        }
        if (contem("<cte")) return {true, false, TipoDocumento::CTe};
        if (contem("<existe")) return {false, true, TipoDocumento::Arquivo};
        if (contem("<erro")) throw std::runtime_error("XML inválido\r\nna linha 3");
        if (contem("<log") || contem("<recusado")) {
            EntradaLog entrada;
            entrada.tipoLog = "A";
            entrada.mensagem = "registro do importador";
            gravaLog(conexao(), prompt, entrada, isGerouLog);
        }
        if (contem("<recusado")) return {false, false, TipoDocumento::Cancelamento};
        return {};
    }

    ProcessamentoPasta& run() {
        if (!processamento) {
            processamento = std::make_unique<ProcessamentoPasta>(
                ambiente, journal, [this](const std::filesystem::path& p) { return oferece(p); },
                parar, eventos);
        }
        return *processamento;
    }

    std::vector<LinhaLog> registros() {
        std::vector<LinhaLog> linhas;
        const auto r = conexao().consulta(
            "SELECT ds_log, tp_log, tp_nota, nr_chave, ds_arquivo FROM snfetl ORDER BY id_log");
        for (const auto& l : r.linhas) {
            auto texto = [&](std::size_t i) {
                if (const auto* b = std::get_if<Binario>(&l.at(i))) return b->bytes;
                if (const auto* s = std::get_if<std::string>(&l.at(i))) return *s;
                return std::string("<nulo>");
            };
            linhas.push_back({texto(0), texto(1), texto(2), texto(3), texto(4)});
        }
        return linhas;
    }

    std::string emRaiz(const std::string& relativo) const { return (raiz / relativo).string(); }

    PastaTemporaria pasta;
    std::filesystem::path raiz = pasta / "entrada";
    Configuracao config;
    ModosExecucao modos;
    PromptGravado prompt;
    bool isGerouLog = false;
    AmbienteIntake ambiente{conexao(), config, modos, prompt, isGerouLog};
    JournalGravado journal;
    std::atomic<bool> parar{false};
    EventosPasta eventos;
    std::vector<std::string> oferecidos;
    bool notaOferecida = false;
    int conflitos = 0;
    int conflitosEvento = 0;
    std::function<void(const std::filesystem::path&)> aoOferecer;
    std::unique_ptr<ProcessamentoPasta> processamento;
};

}  // namespace fiscora::teste
