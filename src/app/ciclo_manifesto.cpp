/*
 * Runs one unattended cycle, and one company's distribution query, for the recipient side.
 * executaCiclo goes in order through the mailboxes, the configured folders, the download folder,
 * each own company with a certificate, the cancellation check and the ERP hand-off. A step that
 * throws or reports failures adds lines to ResultadoCiclo and marks it not ok, and the cycle goes
 * on to the next step. The shared stop flag c.parar ties the steps together: folder runs clear it
 * as they end, so the code sets it again after an interrupted run so that every later step sees
 * the stop. distribuicaoEmpresa queries one company, follows up its lines, files the download
 * folder through arquivaDownloads and, when unattended, makes the awareness pass.
 */
#include "app/ciclo_manifesto.h"

#include "app/etapa_email.h"
#include "core/datas.h"
#include "db/registro_eventos.h"
#include "intake/arquivos_pasta.h"
#include "intake/oferta_importadores.h"
#include "intake/pasta_processamento.h"
#include "manifesto/seguimento_manifesto.h"
#include "manifesto/verifica_cancelamentos.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

// The callback is optional; with none set, the line is dropped.
void informa(ContextoCiclo& c, const std::string& texto) {
    if (c.informa) c.informa(texto);
}

// The manifestation steps share the cycle's clock and event window, and hold a pointer to the
// cycle's own stop flag, so a stop set later is still seen by them.
ContextoManifestacao contextoManifestacao(ContextoCiclo& c) {
    ContextoManifestacao m{c.ambiente, c.sefaz};
    m.agora = c.agora;
    m.janela = c.eventos;
    m.parar = &c.parar;
    return m;
}

// Writes the failure to the log table as a "P"/"M" entry through the cycle's connection; this is
// separate from the failure lines returned to the caller, which get the same text as well.
void registraFalha(ContextoCiclo& c, const std::string& texto) {
    EntradaLog entrada;
    entrada.tipoLog = "P";
    entrada.tipoDocumento = "M";
    entrada.mensagem = texto;
    gravaLog(c.ambiente.conexao, c.ambiente.prompt, entrada, c.ambiente.isGerouLog);
}

}  // namespace

// The flag is reset first so that the early return below still leaves the caller reading false.
ContagemOferta arquivaDownloads(ContextoCiclo& c, bool* interrompido) {
    if (interrompido != nullptr) *interrompido = false;
    ContagemOferta contagem;
    const fs::path pasta = pastaDownloads(c.ambiente.config, c.pastaPrograma);
    std::error_code ec;
    // A missing folder (ec keeps is_directory from throwing) or one with no *.xml gives an
    // all-zero count and no interruption.
    if (!fs::is_directory(pasta, ec) || getQtdeArquivo(pasta, "*.xml") == 0) return contagem;
    // The downloaded files are deleted once filed, whatever the user's
    // DelArq says: the settings themselves are left as they are.
    Configuracao config = c.ambiente.config;
    config.Saidas.DelArq = true;
    // The intake environment is rebuilt around the copy so only this run sees DelArq on; the
    // connection, modes, prompt and log flag are the caller's own.
    AmbienteIntake ambiente{c.ambiente.conexao, config, c.ambiente.modos, c.ambiente.prompt,
                            c.ambiente.isGerouLog};
    EventosPasta eventos;
    // The lambda captures the count by reference, so it must not outlive this call; run is
    // destroyed here first.
    eventos.aoConcluirArquivo = [&contagem](const fs::path&, const SituacaoArquivo& s) {
        contagem.registra(s);
    };
    ProcessamentoPasta run(ambiente, c.journal, ofertaPadrao(ambiente, c.consultaSefaz), c.parar,
                           eventos);
    // A run that does not report completion is taken as stopped.
    const bool completo = run.processaPasta(pasta.string(), true, false);
    if (interrompido != nullptr) *interrompido = !completo;
    return contagem;
}

ResultadoDistribuicaoEmpresa distribuicaoEmpresa(ContextoCiclo& c, std::string_view cnpj,
                                                 const OpcoesDestinadas& opcoes) {
    ResultadoDistribuicaoEmpresa r;
    ContextoDestinadas d{c.ambiente, c.sefaz, c.pastaPrograma};
    d.configuracao = c.configuracao;
    d.agora = c.agora;
    d.parar = &c.parar;
    d.acompanhamento = c.lotes;
    r.consulta = consultaDestinadas(d, cnpj, opcoes);
    // The query's own errors come first in the list; follow-up and awareness errors are appended
    // after them.
    r.falhas = r.consulta.erros;
    ContextoManifestacao m = contextoManifestacao(c);
    // The follow-up runs only unattended and only when the query returned lines; its exception is
    // logged and kept, so the filing below still happens.
    if (opcoes.automatico && !r.consulta.linhas.empty()) {
        try {
            seguimentoDistribuicao(m, r.consulta.linhas);
        } catch (const std::exception& e) {
            const std::string texto = std::string("Erro ao processar eventos. >> ") + e.what();
            registraFalha(c, texto);
            r.falhas.push_back(texto);
        }
    }
    bool arquivamentoInterrompido = false;
    // Filing runs even after a failed follow-up, so what the query downloaded is not left waiting
    // for the next cycle.
    r.arquivamento = arquivaDownloads(c, &arquivamentoInterrompido);
    r.interrompida = r.consulta.interrompida || arquivamentoInterrompido;
    // The folder run cleared the flag; unattended, the stop still holds for
    // what follows.
    if (arquivamentoInterrompido && opcoes.automatico) c.parar.store(true);
    // The awareness pass is skipped once stopped; it uses the local day of the cycle's clock.
    if (opcoes.automatico && !c.parar.load()) {
        try {
            passeCiencia(m, cnpj, diaLocal(c.agora()));
        } catch (const std::exception& e) {
            const std::string texto = std::string("Erro ao dar ciência. >> ") + e.what();
            registraFalha(c, texto);
            r.falhas.push_back(texto);
        }
    }
    return r;
}

ResultadoIntegracao etapaIntegracao(ContextoManifestacao& m, AcompanhamentoIntegracao* janela,
                                    const std::function<void(std::string_view)>& informa,
                                    std::vector<std::string>& falhas) {
    ResultadoIntegracao r;
    // If the queue throws, r stays default-constructed and only the exception's line is added. For
    // pendentes 5, respondidos 3, falhas 2 it adds "Integração: 3 de 5 pedido(s) respondido(s)."
    // to informa and "Integração: 2 pedido(s) com erro." to falhas.
    try {
        r = processaFilaIntegracao(m, janela);
        if (r.pendentes > 0 && informa) {
            informa("Integração: " + std::to_string(r.respondidos) + " de " +
                    std::to_string(r.pendentes) + " pedido(s) respondido(s).");
        }
        if (r.falhas > 0) {
            falhas.push_back("Integração: " + std::to_string(r.falhas) + " pedido(s) com erro.");
        }
    } catch (const std::exception& e) {
        falhas.push_back(std::string("Integração: ") + e.what());
    }
    return r;
}

ResultadoCiclo executaCiclo(ContextoCiclo& c) {
    ResultadoCiclo r;
    // Marks the cycle not ok and records the line; the integration step appends to r.falhas
    // directly instead, and is checked further down.
    auto falha = [&r](std::string texto) {
        r.ok = false;
        r.falhas.push_back(std::move(texto));
    };
    auto soma = [&r](const ContagemOferta& o) {
        r.arquivos.importados += o.importados;
        r.arquivos.existentes += o.existentes;
        r.arquivos.naoReconhecidos += o.naoReconhecidos;
        r.arquivos.falhas += o.falhas;
    };

    // 1. The mailboxes, then the folder run, when the settings ask for them.
    if (c.ambiente.config.Processamento.Processar && !c.ambiente.config.Entradas.empty()) {
        informa(c, "Processando contas de e-mail.");
        try {
            const ResumoEmail e = etapaEmail(c.ambiente, c.consultaSefaz, c.journal, c.parar);
            soma(e.arquivos);
            // An interrupted mail step and a mail step with failures each give their own line.
            for (std::string& f : falhasEtapaEmail(e)) falha(std::move(f));
        } catch (const std::exception& e) {
            // A failed mail step never stops the cycle.
            falha(std::string("Recebimento de e-mails: ") + e.what());
        }
    }
    if (c.ambiente.config.Processamento.Processar) {
        informa(c, "Processando as pastas configuradas.");
        ContagemOferta contagem;
        EventosPasta eventos;
        eventos.aoConcluirArquivo = [&contagem](const fs::path&, const SituacaoArquivo& s) {
            contagem.registra(s);
        };
        ProcessamentoPasta run(c.ambiente, c.journal, ofertaPadrao(c.ambiente, c.consultaSefaz),
                               c.parar, eventos);
        // The folder run ends only early when stopped, and clears the flag
        // as it ends: it is set again so that the later steps stop too.
        if (!run.processaTodas(true)) {
            falha("Processamento das pastas interrompido.");
            c.parar.store(true);
        }
        if (contagem.falhas > 0) {
            falha("Processamento das pastas: " + std::to_string(contagem.falhas) +
                  " arquivo(s) com erro.");
        }
        // Counted even when files failed, so the totals include the failures.
        soma(contagem);
    }

    // 2. Files a killed run left in the download folder go in first.
    bool downloadsInterrompidos = false;
    // This runs whether Processar is on or not, so downloads left by a killed run are filed on
    // every cycle.
    soma(arquivaDownloads(c, &downloadsInterrompidos));
    if (downloadsInterrompidos) c.parar.store(true);

    // 3. Every own company with a certificate to speak with.
    for (const TCerts& empresa : c.certificados.certificados()) {
        // The stop is checked before each company, so a stop during one company leaves the rest
        // unasked.
        if (c.parar.load()) break;
        // A company whose certificate cannot be selected, or whose applied certificate is empty,
        // is skipped without a failure line.
        if (!c.certificados.selecionaCertificado(empresa.CNPJ) ||
            c.certificados.aplicado().vazio()) {
            continue;
        }
        informa(c, "Consultando notas destinadas a " + empresa.CNPJ + ".");
        OpcoesDestinadas opcoes;
        opcoes.automatico = true;
        try {
            const ResultadoDistribuicaoEmpresa e = distribuicaoEmpresa(c, empresa.CNPJ, opcoes);
            soma(e.arquivamento);
            r.documentos += e.consulta.processados;
            // A postponed company is counted apart and shown with the query's first error, or
            // "adiada" when there is none.
            if (e.consulta.adiada) {
                ++r.empresasAdiadas;
                informa(c, "  " + (e.consulta.erros.empty() ? std::string("adiada")
                                                            : e.consulta.erros.front()));
            } else {
                ++r.empresasConsultadas;
                informa(c, "  " + std::to_string(e.consulta.processados) + " documento(s), NSU " +
                               e.consulta.nsu + ".");
            }
            if (e.interrompida) {
                falha(empresa.CNPJ + ": consulta interrompida no NSU " + e.consulta.nsu + ".");
                c.parar.store(true);
            }
            // Each failure line is prefixed with the company's CNPJ so lines from different
            // companies can be told apart.
            for (const std::string& f : e.falhas) falha(empresa.CNPJ + ": " + f);
            if (e.arquivamento.falhas > 0) {
                falha(empresa.CNPJ + ": " + std::to_string(e.arquivamento.falhas) +
                      " arquivo(s) baixado(s) com erro.");
            }
        } catch (const std::exception& e) {
            const std::string texto =
                "Erro ao consultar notas destinadas. >> " + std::string(e.what());
            // Logged here because the exception escaped distribuicaoEmpresa, which logs only its
            // own follow-up and awareness errors.
            registraFalha(c, texto);
            falha(empresa.CNPJ + ": " + texto);
        }
    }

    // 4. The cancellation check.
    if (c.ambiente.config.Processamento.DiasCanc > 0 && !c.parar.load()) {
        informa(c, "Verificando cancelamentos.");
        try {
            verificaCancelamentos(c.ambiente, c.consultaSefaz);
        } catch (const std::exception& e) {
            falha(std::string("Verificação de cancelamentos: ") + e.what());
        }
    }

    // 5. The ERP hand-off, when its table exists.
    ContextoManifestacao m = contextoManifestacao(c);
    // etapaIntegracao appends straight into r.falhas, so growth in the list is what marks the
    // cycle not ok.
    const std::size_t falhasAntes = r.falhas.size();
    r.integracao = etapaIntegracao(m, c.integracao, c.informa, r.falhas);
    if (r.falhas.size() > falhasAntes) r.ok = false;
    // Every step stops at its next file, batch or request once asked to, so
    // a stop seen at the end means some step, or all that came after it,
    // did not do its work (SIGTERM from a timer's stop, Ctrl+C).
    if (c.parar.load()) falha("Ciclo interrompido.");
    return r;
}

}  // namespace fiscora
