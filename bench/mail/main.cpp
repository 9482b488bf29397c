// Mail harvesting end to end. Delivers N messages, each with one NF-e of K
// items attached, into a local Dovecot mailbox, harvests it over IMAP and
// then (a second mailbox) over POP3, each with DelMsg on and into a fresh
// embedded database; then runs the folder run over the same N files into a
// third. Prints messages (files) per second, the CPU time each used and the
// peak memory of each.
//
//   bench_mail [--mensagens N=1000] [--itens K=20]

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>

#include <fmt/format.h>

#include "core/journal.h"
#include "core/prompt_console.h"
#include "db/atualiza_estrutura.h"
#include "db/conexao.h"
#include "gerador_documentos.h"
#include "intake/oferta_importadores.h"
#include "intake/pasta_processamento.h"
#include "bancada.h"
#include "memoria.h"
#include "mail/recebimento_email.h"
#include "mail/servidores_correio_teste.h"
#include "support/pasta_temporaria.h"

namespace fs = std::filesystem;
using namespace fiscora;
using fiscora::bench::picoMemoriaKiB;
using fiscora::bench::tempoCpu;
using fiscora::bench::zeraPicoMemoria;
using fiscora::bench::JournalMudo;
using fiscora::bench::bancoNovo;
using Relogio = std::chrono::steady_clock;

namespace {

// Recipient of every generated note and the only company configured for each run.
constexpr const char* kEmpresa = "11222333000181";

// Wraps xml in a two-part message, a short text part and the XML as a base64 attachment named
// after i.
std::string mensagemCom(const std::string& xml, int i) {
    static const char* tabela = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    // Each group of three bytes becomes four characters. A last group of one byte gives two
    // characters and "==", and a last group of two bytes gives three characters and "=".
    for (std::size_t k = 0; k < xml.size(); k += 3) {
        const unsigned a = static_cast<unsigned char>(xml[k]);
        const unsigned b = k + 1 < xml.size() ? static_cast<unsigned char>(xml[k + 1]) : 0;
        const unsigned c = k + 2 < xml.size() ? static_cast<unsigned char>(xml[k + 2]) : 0;
        b64 += tabela[a >> 2];
        b64 += tabela[((a & 3) << 4) | (b >> 4)];
        b64 += k + 1 < xml.size() ? tabela[((b & 15) << 2) | (c >> 6)] : '=';
        b64 += k + 2 < xml.size() ? tabela[c & 63] : '=';
        // A line break after every 19th group, that is every 76 characters.
        if ((k / 3 + 1) % 19 == 0) b64 += "\r\n";
    }
    return fmt::format(
        "From: nfe@fornecedor.com.br\r\nTo: compras@empresa.com.br\r\nSubject: NF-e {}\r\n"
        "Date: Mon, 02 Dec 2024 10:20:30 -0300\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"L\"\r\n\r\n--L\r\nContent-Type: "
        "text/plain\r\n\r\n"
        "Segue.\r\n--L\r\nContent-Type: application/xml; name=\"nota{}.xml\"\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment; filename=\"nota{}.xml\"\r\n\r\n{}\r\n--L--\r\n",
        i, i, i, b64);
}

struct Medida {
    double segundos = 0;
    double cpu = 0;
    std::size_t picoKiB = 0;
    int arquivos = 0;
};

Medida colhe(const teste::ServidoresCorreio& s, const std::string& usuario, bool imap,
             const fs::path& pasta) {
    // Each protocol gets its own database and temporary folder, named after it.
    auto conexao = bancoNovo(pasta / (imap ? "imap.fdb" : "pop3.fdb"));
    Configuracao config;
    config.Empresas.push_back({kEmpresa, "EMPRESA"});
    config.Processamento.DirTemp = (pasta / (imap ? "tmp-imap" : "tmp-pop3")).string();
    config.Saidas.EmailCAFile = s.arquivoCA;
    CaixaEntrada caixa = s.caixa(usuario, imap, true, false);
    caixa.DelMsg = true;
    config.Entradas = {caixa};
    ModosExecucao modos;
    PromptConsole prompt(std::cerr, std::cerr);
    bool gerouLog = false;
    AmbienteIntake ambiente{*conexao, config, modos, prompt, gerouLog};
    JournalMudo journal;
    std::atomic<bool> parar{false};
    // Peak memory and CPU are measured from here, before the receiver is built; wall time starts
    // just after.
    zeraPicoMemoria();
    const double cpu0 = tempoCpu();
    const auto t0 = Relogio::now();
    RecebimentoEmail r(ambiente, journal, ofertaEmail(ambiente, nullptr), parar);
    r.recebeEmails(kTodasContas);
    Medida m;
    m.segundos = std::chrono::duration<double>(Relogio::now() - t0).count();
    m.cpu = tempoCpu() - cpu0;
    m.picoKiB = picoMemoriaKiB();
    // Counts the files the harvest reports as imported.
    m.arquivos = r.resumo().arquivos.importados;
    return m;
}

void imprime(const char* nome, const Medida& m, int n) {
    std::cout << fmt::format(
        "{:<28} {:>6} de {:>6} arquivados  {:>8.1f} s  {:>8.1f} /s  "
        "CPU {:>7.1f} s  pico {:>7} KiB\n",
        nome, m.arquivos, n, m.segundos, n / m.segundos, m.cpu, m.picoKiB);
}

}  // namespace

int main(int argc, char** argv) {
    int n = 1000;
    int itens = 20;
    // Unrecognised names are ignored, and both tests run for each pair.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--mensagens") n = std::stoi(argv[i + 1]);
        if (a == "--itens") itens = std::stoi(argv[i + 1]);
    }
    const auto& s = teste::servidoresCorreio();
    teste::PastaTemporaria pasta;
    // Two separate users get the same messages, one per protocol.
    const std::string imap = s.novoUsuario();
    const std::string pop3 = s.novoUsuario();
    gerador::GeradorDocumentos gerador{2024};
    for (int i = 0; i < n; ++i) {
        gerador::OpcoesNFe o;
        o.destinatario = kEmpresa;
        o.itens = itens;
        const std::string xml = gerador.geraNFe(o).xml;
        const std::string m = mensagemCom(xml, i);
        s.entrega(imap, m);
        s.entrega(pop3, m);
        // The same XML goes to the folder as nota00000.xml, nota00001.xml and so on, for the third
        // run.
        pasta.escreve(fs::path("pasta") / fmt::format("nota{:05}.xml", i), xml);
    }
    std::cout << n << " mensagens com uma NF-e de " << itens << " itens cada\n";
    imprime("IMAP (SSL, DelMsg)", colhe(s, imap, true, pasta.caminho()), n);
    imprime("POP3 (SSL, DelMsg)", colhe(s, pop3, false, pasta.caminho()), n);

    auto conexao = bancoNovo(pasta / "pasta.fdb");
    Configuracao config;
    config.Empresas.push_back({kEmpresa, "EMPRESA"});
    config.Processamento.DirTemp = (pasta / "tmp-pasta").string();
    // DelArq is set for the folder run, as DelMsg is for the mail runs.
    config.Saidas.DelArq = true;
    ModosExecucao modos;
    PromptConsole prompt(std::cerr, std::cerr);
    bool gerouLog = false;
    AmbienteIntake ambiente{*conexao, config, modos, prompt, gerouLog};
    JournalMudo journal;
    std::atomic<bool> parar{false};
    int arquivados = 0;
    EventosPasta eventos;
    eventos.aoConcluirArquivo = [&arquivados](const fs::path&, const SituacaoArquivo& sit) {
        // A file counts as archived only when it did not exist before, was recognised and did not
        // fail.
        if (!sit.jaExistia && !sit.naoReconhecido && !sit.falhou) ++arquivados;
    };
    zeraPicoMemoria();
    const double cpu0 = tempoCpu();
    const auto t0 = Relogio::now();
    ProcessamentoPasta run(ambiente, journal, ofertaPadrao(ambiente, nullptr), parar, eventos);
    run.processaPasta((pasta / "pasta").string(), true, true);
    Medida m;
    m.segundos = std::chrono::duration<double>(Relogio::now() - t0).count();
    m.cpu = tempoCpu() - cpu0;
    m.picoKiB = picoMemoriaKiB();
    m.arquivos = arquivados;
    imprime("pasta (mesmos arquivos)", m, n);
    // Status is 0 whatever counts were reached.
    return 0;
}
