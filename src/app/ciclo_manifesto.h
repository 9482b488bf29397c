#pragma once
// The recipient side as the programs run it: the distribution query of one
// company followed by the filing of the download folder (and, unattended, by
// the follow-up steps and the awareness pass), and one unattended cycle: the
// mailboxes and the folder run when Processar is on, every own company's distribution, the
// cancellation check and the ERP hand-off. The desktop's timer, FiscoraCons
// ciclo and FiscoraT /TAREFA drive the same cycle.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config_ini.h"
#include "core/journal.h"
#include "intake/ambiente_intake.h"
#include "intake/consulta_protocolo.h"
#include "intake/contagem_oferta.h"
#include "manifesto/consulta_destinadas.h"
#include "manifesto/integracao_erp.h"
#include "manifesto/manifestacao_destinatario.h"
#include "sefaz/tabela_certificados.h"

namespace fiscora {

struct ContextoCiclo {
    AmbienteIntake& ambiente;
    SessaoSefaz& sefaz;
    TabelaCertificados& certificados;
    ConsultaSefaz* consultaSefaz;  // the importers' protocol consultation; may be null
    std::filesystem::path pastaPrograma;
    const ArquivoConfig* configuracao = nullptr;
    Journal& journal;
    std::atomic<bool>& parar;
    RelogioSefaz agora = [] { return std::chrono::system_clock::now(); };
    AcompanhamentoDestinadas* lotes = nullptr;
    AcompanhamentoEventos* eventos = nullptr;
    AcompanhamentoIntegracao* integracao = nullptr;  // the ERP hand-off's window
    // One line for the person or the log of the run (FiscoraCons prints it).
    std::function<void(std::string_view)> informa = {};
};

struct ResultadoDistribuicaoEmpresa {
    ResultadoDestinadas consulta;
    ContagemOferta arquivamento;  // the download folder's files
    std::vector<std::string> falhas;
    bool interrompida = false;  // the stop flag cut the query or the filing short
};

// One company's query (interactive or unattended as `opcoes` says) and the
// filing of the download folder with DelArq on for it.
ResultadoDistribuicaoEmpresa distribuicaoEmpresa(ContextoCiclo& contexto, std::string_view cnpj,
                                                 const OpcoesDestinadas& opcoes);

// The folder run of the download folder alone (DelArq on): what the query
// left there, also after a run that was killed before filing it.
// `interrompido`, when given, tells whether the stop flag cut it short (the
// folder run clears the flag as it ends).
ContagemOferta arquivaDownloads(ContextoCiclo& contexto, bool* interrompido = nullptr);

struct ResultadoCiclo {
    bool ok = true;  // every step did its work
    std::vector<std::string> falhas;
    int empresasConsultadas = 0;
    int empresasAdiadas = 0;  // the one-hour rule: not asked this time
    int documentos = 0;       // taken from the distribution
    ContagemOferta arquivos;  // files filed by the folder runs
    ResultadoIntegracao integracao;
};

// The ERP hand-off step: every pending request once, shown in `janela` when
// there is one. A line for `informa` when there were requests; what failed
// goes to `falhas` (each request's failure is logged by the queue itself).
ResultadoIntegracao etapaIntegracao(ContextoManifestacao& contexto,
                                    AcompanhamentoIntegracao* janela,
                                    const std::function<void(std::string_view)>& informa,
                                    std::vector<std::string>& falhas);

// One unattended cycle. Each step's failure is recorded (and logged by the
// step) and the cycle goes on with the next. Once the stop flag is set the
// steps stop at their next item and the cycle is not ok ("Ciclo
// interrompido."); the flag is left set.
ResultadoCiclo executaCiclo(ContextoCiclo& contexto);

}  // namespace fiscora
