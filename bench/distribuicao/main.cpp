// Distribution plus filing end to end against the folder run alone. The
// SEFAZ test server (over loopback, mutual TLS) holds N procNFe of K items
// for one company; the distribution query takes them in batches of 50,
// records the manifest rows, leaves the files in the download folder and the
// folder run files them, into a fresh embedded Firebird database. Then the
// folder run alone files the same documents from a folder into a second
// fresh database. Prints documents per second of both, their ratio and the
// peak memory of each.
//
//   bench_distribuicao [--documentos N=10000] [--itens K=20] [--pasta DIR]

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "app/ciclo_manifesto.h"
#include "core/catalogo_mensagens.h"
#include "core/chave_segredo.h"
#include "core/codificador_segredo.h"
#include "core/journal.h"
#include "core/prompt_console.h"
#include "core/segredo_no_ini.h"
#include "db/atualiza_estrutura.h"
#include "db/conexao.h"
#include "gerador_documentos.h"
#include "intake/oferta_importadores.h"
#include "intake/pasta_processamento.h"
#include "bancada.h"
#include "memoria.h"
#include "support/servidores/pki_teste.h"
#include "support/servidores/servidor_sefaz_teste.h"

namespace fs = std::filesystem;
using namespace fiscora;
using fiscora::bench::picoMemoriaKiB;
using fiscora::bench::zeraPicoMemoria;
using fiscora::bench::JournalMudo;
using fiscora::bench::bancoNovo;
using fiscora::bench::segundos;
using Relogio = std::chrono::steady_clock;

namespace {

// The one company for both runs: recipient of every generated note, owner of the certificate and
// the only entry in the settings.
constexpr const char* kEmpresa = "11222333000181";

ServicoSefaz servicoNFe() {
    ServicoSefaz s;
    s.timeoutMs = 60000;
    s.ambiente = 2;
    s.uf = "RS";
    s.pastaSchemas = fs::path(FISCORA_SCHEMAS_OFICIAIS) / "NFe";
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    int quantidade = 10000;
    int itens = 20;
    // Options come in pairs, so a last option with no value is ignored, an unknown one is skipped,
    // and a non-numeric count makes stoi throw.
    fs::path pasta = fs::temp_directory_path() / "fiscora-bench-distribuicao";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opcao = argv[i];
        if (opcao == "--documentos")
            quantidade = std::stoi(argv[i + 1]);
        else if (opcao == "--itens")
            itens = std::stoi(argv[i + 1]);
        else if (opcao == "--pasta")
            pasta = argv[i + 1];
    }
    // Starts from an empty folder, so files and databases of an earlier run are not counted;
    // whatever folder --pasta names is removed entirely, here and again at the end.
    fs::remove_all(pasta);
    const fs::path programa = pasta / "programa";
    const fs::path entrada = pasta / "entrada";
    fs::create_directories(programa / "tmp");
    fs::create_directories(entrada);

    const teste::PkiTeste& pki = teste::pkiTeste();
    teste::OpcoesServidor opcoes;
    opcoes.certificado = pki.servidor.certPem;
    opcoes.chave = pki.servidor.chavePem;
    opcoes.caClientes = pki.caPem;
    opcoes.pastaSchemas = FISCORA_SCHEMAS_OFICIAIS;
    // The server's TLS identity comes from the test PKI, and it accepts clients signed by that
    // PKI's CA, which is also given to the client below.
    teste::ServidorSefazTeste servidor(opcoes);

    auto t0 = Relogio::now();
    gerador::GeradorDocumentos gerador(42);
    std::vector<teste::DocumentoServido> documentos;
    for (int i = 0; i < quantidade; ++i) {
        gerador::OpcoesNFe o;
        o.itens = itens;
        o.destinatario = kEmpresa;
        auto doc = gerador.geraNFe(o);
        // Each document goes both to the entry folder, for the folder run, and to the server's
        // list, so both runs file the same bytes.
        std::ofstream(entrada / (doc.chave + "-procNFe.xml"), std::ios::binary) << doc.xml;
        documentos.push_back({"procNFe_v4.00.xsd", std::move(doc.xml)});
    }
    // The whole list is moved to the server under the company, which is what the distribution
    // query asks for.
    servidor.acrescentaDocumentos(kEmpresa, std::move(documentos));
    // This time covers generating, writing and serving, not filing.
    std::cout << quantidade << " procNFe de " << itens << " itens geradas e servidas em "
              << segundos(Relogio::now() - t0) << " s\n";

    Configuracao config;
    config.Empresas = {{kEmpresa, "Empresa do teste"}};
    config.Certificados.LibSSL = 9;
    config.Certificados.CNPJ_PADRAO = kEmpresa;
    config.SEFAZ.UF = "RS";
    config.SEFAZ.Ambiente = 2;
    config.WebServices = servidor.enderecos();
    config.WebServices.CAFile = pki.caPem.string();
    config.Processamento.DirTemp = (programa / "tmp").string();
    // The ini holds the client certificate path and its password under keys made of the CNPJ plus
    // "_C" and "_P"; the password is encoded with kChavePadrao, the same key the ArquivoConfig
    // below is opened with, so the certificate table can read it back.
    std::ofstream(programa / "kvoDEdA.ini")
        << "[Certificados]\n"
        << kEmpresa << "_C=" << pki.cliente.pfx.string() << "\n"
        << kEmpresa << "_P=" << segredoParaIni(codifica(pki.cliente.senha, kChavePadrao)) << "\n";
    ArquivoConfig ini(programa, std::string(kChavePadrao));
    CatalogoMensagens mensagens;
    registraMensagensDoSistema(mensagens);
    TabelaCertificados certificados;
    certificados.carregaCertificados(config, ini, mensagens);
    ConfiguracaoSefaz sefaz;
    sefaz.nfe = servicoNFe();
    // NF-e and CT-e get the same service settings, pointing at the one test server.
    sefaz.cte = servicoNFe();
    SessaoSefaz sessao(sefaz, config.WebServices, certificados);

    ModosExecucao modos;
    PromptConsole prompt(std::cerr, std::cerr);
    bool gerouLog = false;
    JournalMudo journal;
    // Nothing here ever sets it, so neither run stops early.
    std::atomic<bool> parar{false};

    // Distribution plus filing.
    std::size_t picoPonta = 0;
    double tempoPonta = 0;
    std::int64_t arquivadosPonta = 0;
    int falhas = 0;
    {
        // Each run gets its own fresh database, so each COUNT(*) sees only the notes that run
        // filed.
        auto conexao = bancoNovo(pasta / "ponta.fdb");
        AmbienteIntake ambiente{*conexao, config, modos, prompt, gerouLog};
        ContextoCiclo ciclo{ambiente, sessao, certificados, nullptr,
                            programa, &ini,   journal,      parar};
        // The reset comes before the clock starts; when the kernel refuses it, the printed peak
        // covers the whole process, which the message notes.
        const bool zerou = zeraPicoMemoria();
        t0 = Relogio::now();
        const ResultadoDistribuicaoEmpresa r = distribuicaoEmpresa(ciclo, kEmpresa, {});
        tempoPonta = segundos(Relogio::now() - t0);
        picoPonta = picoMemoriaKiB();
        // Failures of the query and failures of the filing are added together, and the exit status
        // needs both to be zero.
        falhas = static_cast<int>(r.falhas.size()) + r.arquivamento.falhas;
        arquivadosPonta = conexao->inteiro("SELECT COUNT(*) FROM snfetne");
        // The rate divides the requested count, not the filed count: 10000 documents in 20 s print
        // 500 documents/s.
        std::cout << "distribuição + arquivamento: " << r.consulta.lotes << " lotes, "
                  << arquivadosPonta << " notas arquivadas em " << tempoPonta
                  << " s = " << quantidade / tempoPonta << " documentos/s; pico de memória"
                  << (zerou ? "" : " (desde o início do processo)") << " " << picoPonta << " KiB\n";
    }

    // The folder run alone over the same files.
    double tempoPasta = 0;
    {
        auto conexao = bancoNovo(pasta / "pasta.fdb");
        AmbienteIntake ambiente{*conexao, config, modos, prompt, gerouLog};
        // The same environment, journal and stop flag as the first run, with the default importer
        // offer.
        ProcessamentoPasta run(ambiente, journal, ofertaPadrao(ambiente, nullptr), parar);
        const bool zerou = zeraPicoMemoria();
        t0 = Relogio::now();
        run.processaPasta(entrada.string(), true, false);
        tempoPasta = segundos(Relogio::now() - t0);
        std::cout << "execução da pasta sozinha: "
                  << conexao->inteiro("SELECT COUNT(*) FROM snfetne") << " notas em " << tempoPasta
                  << " s = " << quantidade / tempoPasta << " documentos/s; pico de memória"
                  << (zerou ? "" : " (desde o início do processo)") << " " << picoMemoriaKiB()
                  << " KiB\n";
    }
    // tempoPasta / tempoPonta equals the end-to-end rate over the folder rate: folder 10 s and
    // end-to-end 16 s give 0.625, above the 0.5 goal.
    std::cout << "razão ponta a ponta / pasta sozinha (documentos/s): " << tempoPasta / tempoPonta
              << " (meta: ao menos 0.5)\n";
    fs::remove_all(pasta);
    // Exit status 0 only when every generated document was filed by the distribution run and no
    // failure was reported; the folder run's count does not affect it.
    return arquivadosPonta == quantidade && falhas == 0 ? 0 : 1;
}
