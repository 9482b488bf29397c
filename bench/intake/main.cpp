// The folder run against its floor. Generates N NF-e of K items (mixed tax
// groups) addressed to an own company, files them with the folder run into a
// fresh embedded Firebird database, and then does the least the same work
// needs on a second fresh database: parse every file and insert the same
// header, blob and item rows in one transaction. Prints files per second of
// both, their ratio, and the peak memory after the first tenth of the files
// and at the end of the run (a run whose memory grows with the number of
// files shows it here).
//
//   bench_intake [--arquivos N=10000] [--itens K=20] [--pasta DIR]

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "core/chave_segredo.h"
#include "core/journal.h"
#include "core/prompt_console.h"
#include "db/atualiza_estrutura.h"
#include "db/conexao.h"
#include "db/identificador.h"
#include "fiscal/nfe.h"
#include "fiscal/xml_seguro.h"
#include "gerador_documentos.h"
#include "intake/importa_nfe.h"
#include "intake/oferta_importadores.h"
#include "intake/pasta_processamento.h"
#include "bancada.h"
#include "memoria.h"

namespace fs = std::filesystem;
using namespace fiscora;
using fiscora::bench::picoMemoriaKiB;
using fiscora::bench::tempoCpu;
using fiscora::bench::zeraPicoMemoria;
using fiscora::bench::JournalMudo;
using fiscora::bench::bancoNovo;
using fiscora::bench::segundos;
using Relogio = std::chrono::steady_clock;

namespace {

// Recipient of every generated note and the only configured company.
constexpr const char* kEmpresa = "11222333000181";

struct Medida {
    double segundos;
    double cpu;
};

// The floor: parse, then the same header, blob and item rows, one transaction.
Medida piso(const fs::path& pasta, const fs::path& banco) {
    // The database is opened and the folder listed before the clock starts, so neither is timed.
    auto conexao = bancoNovo(banco);
    const std::vector<fs::path> arquivos{fs::directory_iterator(pasta), fs::directory_iterator()};
    const auto inicio = Relogio::now();
    const double cpu = tempoCpu();
    emTransacao(*conexao, [&] {
        for (const auto& arquivo : arquivos) {
            const std::string bytes = leBytesXml(arquivo);
            for (const NFe& nfe : leNFe(bytes)) {
                for (const Participante* p : {&nfe.emit, &nfe.dest}) {
                    // UPDATE OR INSERT matching on nr_cnpj keeps one row per party however many
                    // notes name it.
                    conexao->executa(
                        "UPDATE OR INSERT INTO snfete (nr_cnpj, nm_entidade, cd_uf) "
                        "VALUES (:cnpj, :nome, :uf) MATCHING (nr_cnpj)",
                        {{"cnpj", p->documento()}, {"nome", p->xNome}, {"uf", p->endereco.UF}});
                }
                // stoll throws on a note number that is not numeric.
                const auto id =
                    insereComIdentificador(*conexao, "snfetne", "id_nota", "gn_snfetne_id_nota",
                                           {{"nr_chave", nfe.chave},
                                            {"nr_nota", std::int64_t{std::stoll(nfe.nNF)}},
                                            {"ds_serie", nfe.serie},
                                            {"vr_total", Decimal{nfe.vNF}},
                                            {"nr_cnpje", nfe.emit.documento()},
                                            {"nr_cnpjd", nfe.dest.documento()},
                                            {"nr_protocolo", nfe.nProt},
                                            {"ds_protocolo", nfe.protocoloXml},
                                            {"fg_proc", std::string("N")},
                                            {"st_nfe", std::int64_t{999}}});
                // The file bytes go into a blob row keyed by the new header id, and the items are
                // then written under the same id.
                conexao->executa("INSERT INTO snfetnef (id_nota, df_xml) VALUES (:id, :xml)",
                                 {{"id", id}, {"xml", Binario{bytes}}});
                gravaItensNFe(*conexao, nfe, Acervo::Entrada, id);
            }
        }
    });
    return {segundos(Relogio::now() - inicio), tempoCpu() - cpu};
}

}  // namespace

int main(int argc, char** argv) {
    int quantidade = 10000;
    int itens = 20;
    fs::path pasta = fs::temp_directory_path() / "fiscora-bench";
    // Name and value pairs; unknown names are skipped without a message.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opcao = argv[i];
        if (opcao == "--arquivos")
            quantidade = std::stoi(argv[i + 1]);
        else if (opcao == "--itens")
            itens = std::stoi(argv[i + 1]);
        else if (opcao == "--pasta")
            pasta = argv[i + 1];
    }
    // Whatever is already under pasta is deleted.
    fs::remove_all(pasta);
    const fs::path entrada = pasta / "entrada";
    fs::create_directories(entrada);
    fs::create_directories(pasta / "tmp");

    auto t0 = Relogio::now();
    gerador::GeradorDocumentos gerador(42);
    for (int i = 0; i < quantidade; ++i) {
        gerador::OpcoesNFe opcoes;
        opcoes.itens = itens;
        opcoes.destinatario = kEmpresa;
        const auto doc = gerador.geraNFe(opcoes);
        std::ofstream(entrada / (doc.chave + "-procNFe.xml"), std::ios::binary) << doc.xml;
    }
    std::cout << quantidade << " NF-e de " << itens << " itens geradas em "
              << segundos(Relogio::now() - t0) << " s\n";

    Configuracao config;
    config.Empresas = {{kEmpresa, "Empresa do teste"}};
    // The empty last component leaves a trailing separator on the path.
    config.Processamento.DirTemp = (pasta / "tmp" / "").string();
    ModosExecucao modos;
    PromptConsole prompt(std::cerr, std::cerr);
    bool gerouLog = false;
    auto conexao = bancoNovo(pasta / "execucao.fdb");
    AmbienteIntake ambiente{*conexao, config, modos, prompt, gerouLog};
    JournalMudo journal;
    // Never set here, so the run goes through every file.
    std::atomic<bool> parar{false};
    std::size_t picoDecimo = 0;
    EventosPasta eventos;
    const bool zerou = zeraPicoMemoria();
    // Records the peak once, at the first update whose position reaches a tenth of the files: with
    // 10,000 files, that is position 1,000.
    eventos.aoAtualizar = [&](const AndamentoPasta& a) {
        if (picoDecimo == 0 && a.posicao >= quantidade / 10) picoDecimo = picoMemoriaKiB();
    };
    ProcessamentoPasta run(ambiente, journal, ofertaPadrao(ambiente, nullptr), parar, eventos);

    t0 = Relogio::now();
    const double cpu0 = tempoCpu();
    run.processaPasta(entrada.string(), true, true);
    const double tempoExecucao = segundos(Relogio::now() - t0);
    const double cpuExecucao = tempoCpu() - cpu0;
    const std::size_t picoFinal = picoMemoriaKiB();
    const auto arquivados =
        emTransacao(*conexao, [&] { return conexao->inteiro("SELECT COUNT(*) FROM snfetne"); });
    // Closes the run's database before the floor opens its own.
    conexao.reset();

    const auto [tempoPiso, cpuPiso] = piso(entrada, pasta / "piso.fdb");

    // The rates divide the generated count, not the archived one.
    const double porSegundo = quantidade / tempoExecucao;
    const double porSegundoPiso = quantidade / tempoPiso;
    std::cout << "execução da pasta: " << arquivados << " notas arquivadas em " << tempoExecucao
              << " s = " << porSegundo << " arquivos/s (CPU " << cpuExecucao << " s)\n"
              << "piso (ler + inserir, uma transação): " << tempoPiso << " s = " << porSegundoPiso
              << " arquivos/s (CPU " << cpuPiso << " s)\n"
              << "razão execução/piso: " << tempoExecucao / tempoPiso << "\n"
              << "pico de memória" << (zerou ? "" : " (desde o início do processo)") << ": "
              << picoDecimo << " KiB após 10% dos arquivos, " << picoFinal << " KiB no fim\n";
    fs::remove_all(pasta);
    // Status 1 when the archived count differs from the generated count.
    return arquivados == quantidade ? 0 : 1;
}
