// The export of stored documents. Files N entry notes (generated NF-e of K
// items, their XML in the files rows as the importer keeps them) into a
// fresh embedded database, then exports them all, XML only: into a folder,
// and into one zip (staged, packed, the staging removed); and draws the
// DANFE of a few of them into a folder. Prints files per second, the CPU
// time and the peak memory of each.
//
//   bench_exporta [--notas N=10000] [--itens K=20] [--pdfs P=100] [--pasta DIR]

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/pdf_exportacao.h"
#include "db/atualiza_estrutura.h"
#include "db/conexao.h"
#include "gerador_documentos.h"
#include "bancada.h"
#include "memoria.h"
#include "output/exporta_documentos.h"
#include "output/exporta_pacote.h"
#include "report/ambiente_grafico.h"

namespace fs = std::filesystem;
using namespace fiscora;
using fiscora::bench::picoMemoriaKiB;
using fiscora::bench::tempoCpu;
using fiscora::bench::zeraPicoMemoria;
using Relogio = std::chrono::steady_clock;

namespace {

// The recipient of every note; its row is inserted first, before the suppliers.
constexpr const char* kEmpresa = "11222333000181";
// Distinct documents generated; the rows reuse them in turn.
constexpr int kModelos = 50;

// Generates kModelos documents and as many supplier CNPJs ("9999999900" + (1000 + i), so i = 0
// gives "99999999001000"), then inserts the company, the suppliers and all note rows with their
// XML in one transaction; returns the ids 1..notas in order, or none when notas is zero or less.
std::vector<std::int64_t> preparaAcervo(Conexao& conexao, int notas, int itens) {
    gerador::GeradorDocumentos gerador(7);
    std::vector<std::string> xmls;
    std::vector<std::string> emitentes;
    for (int i = 0; i < kModelos; ++i) {
        gerador::OpcoesNFe opcoes;
        opcoes.destinatario = kEmpresa;
        opcoes.itens = itens;
        const auto doc = gerador.geraNFe(opcoes);
        xmls.push_back(doc.xml);
        emitentes.push_back("9999999900" + std::to_string(1000 + i));
    }
    std::vector<std::int64_t> ids;
    emTransacao(conexao, [&] {
        conexao.executa("INSERT INTO snfete (nr_cnpj, nm_entidade) VALUES (:c, 'EMPRESA')",
                        {{"c", std::string(kEmpresa)}});
        for (std::size_t i = 0; i < emitentes.size(); ++i) {
            conexao.executa("INSERT INTO snfete (nr_cnpj, nm_entidade) VALUES (:c, :n)",
                            {{"c", emitentes[i]}, {"n", "FORNECEDOR " + std::to_string(i)}});
        }
        for (std::int64_t id = 1; id <= notas; ++id) {
            // id % kModelos takes the models in turn: id 1 uses model 1, id 50 model 0, id 51
            // model 1 again, and the row's issuer matches that model's supplier.
            const auto modelo = static_cast<std::size_t>(id % kModelos);
            // Adding id to a fixed base makes each key and protocol different from every other
            // row's.
            conexao.executa(
                "INSERT INTO snfetne (id_nota, nr_nota, nr_cnpje, nr_cnpjd, nr_chave, "
                "nr_protocolo, dt_emissao, ds_versao, fg_exp) VALUES (:id, :id, :e, :d, :chave, "
                ":prot, :emissao, '4.00', 'N')",
                {{"id", id},
                 {"e", emitentes[modelo]},
                 {"d", std::string(kEmpresa)},
                 {"chave",
                  "352403" + std::to_string(10000000000000000LL + id) + "55001000000000000000001"},
                 {"prot", std::to_string(135240000000000LL + id)},
                 {"emissao", DataHora{2024, 3, 15}}});
            // The XML goes into the files table as a blob, apart from the note row, as the exports
            // read it.
            conexao.executa("INSERT INTO snfetnef (id_nota, df_xml) VALUES (:id, :xml)",
                            {{"id", id}, {"xml", Binario{xmls[modelo]}}});
            ids.push_back(id);
        }
    });
    return ids;
}

// One measured step: wall seconds, CPU seconds, files produced and peak memory in KiB.
struct Medida {
    double segundos = 0;
    double cpu = 0;
    std::size_t arquivos = 0;
    std::size_t picoKiB = 0;

    double porSegundo() const { return static_cast<double>(arquivos) / segundos; }
    double porSegundoCpu() const { return static_cast<double>(arquivos) / cpu; }
};

// Resets the memory peak, starts the wall and CPU clocks, runs the work (which returns its file
// count), then reads both clocks and the peak; a refused reset leaves the peak covering the whole
// process, including the load.
template <typename F>
Medida mede(F&& trabalho) {
    zeraPicoMemoria();
    Medida m;
    const auto inicio = Relogio::now();
    const double cpu = tempoCpu();
    m.arquivos = trabalho();
    m.segundos = std::chrono::duration<double>(Relogio::now() - inicio).count();
    m.cpu = tempoCpu() - cpu;
    m.picoKiB = picoMemoriaKiB();
    return m;
}

void mostra(const char* nome, const Medida& m) {
    // Rates are cut to whole files per second and the peak to whole MiB: 1535 KiB prints as 1 MiB.
    std::cout << nome << ": " << m.arquivos << " arquivos em " << m.segundos << " s ("
              << static_cast<long>(m.porSegundo()) << " arquivos/s; CPU " << m.cpu << " s, "
              << static_cast<long>(m.porSegundoCpu()) << " arquivos/s de CPU); pico "
              << m.picoKiB / 1024 << " MiB\n";
}

}  // namespace

int main(int argc, char** argv) {
    int notas = 10'000;
    int itens = 20;
    int pdfs = 100;
    fs::path pasta = fs::temp_directory_path() / "fiscora-bench-exporta";
    // Pairs of option and value; a trailing option without a value is ignored and unknown ones are
    // skipped.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opcao = argv[i];
        if (opcao == "--notas")
            notas = std::stoi(argv[i + 1]);
        else if (opcao == "--itens")
            itens = std::stoi(argv[i + 1]);
        else if (opcao == "--pdfs")
            pdfs = std::stoi(argv[i + 1]);
        else if (opcao == "--pasta")
            pasta = argv[i + 1];
    }
    fs::remove_all(pasta);
    fs::create_directories(pasta);
    const fs::path banco = pasta / "exporta.fdb";
    auto conexao = bench::bancoNovo(banco);
    const auto inicioCarga = Relogio::now();
    // The load time is printed apart and is not part of any measure below.
    const auto ids = preparaAcervo(*conexao, notas, itens);
    std::cout << notas << " notas de " << itens << " itens guardadas em "
              << std::chrono::duration<double>(Relogio::now() - inicioCarga).count() << " s\n";

    Configuracao config;
    config.Processamento.DirTemp = (pasta / "tmp").string();
    // Only the NF-e XML is chosen; every other export type stays at its default.
    const TiposExportacao xml{.nfe = true};

    const Medida naPasta = mede([&] {
        const auto r = exportaDocumentos(*conexao, config.Exporta, Acervo::Entrada, ids,
                                         pasta / "pasta", xml, {});
        // Marking is inside the measured work, so its time counts in the rate.
        marcaExportados(*conexao, Acervo::Entrada, r.exportados);
        return r.arquivos.size();
    });
    mostra("pasta", naPasta);

    const fs::path zip = pasta / "notas.zip";
    const Medida noZip = mede([&] {
        const auto r = exportaEmPacote(*conexao, config, Acervo::Entrada, ids, zip, xml, {});
        marcaExportados(*conexao, Acervo::Entrada, r.exportados);
        return r.arquivos.size();
    });
    mostra("zip", noZip);
    // Zip size in whole KiB, and the zip's rate over the folder's: above 1 means the zip was
    // faster.
    std::cout << "  zip de " << fs::file_size(zip) / 1024
              << " KiB; zip/pasta = " << noZip.porSegundo() / naPasta.porSegundo() << "\n";

    relatorio::AmbienteGrafico ambiente;
    const GeradorPdf geraPdf = geradorPdfRelatorio(config, pasta.string());
    // The first min(notas, pdfs) ids; std::ssize gives a signed size so both sides of min have the
    // same type.
    const std::vector<std::int64_t> algumas(
        ids.begin(), ids.begin() + std::min<std::ptrdiff_t>(std::ssize(ids), pdfs));
    const Medida comPdf = mede([&] {
        const auto r = exportaDocumentos(*conexao, config.Exporta, Acervo::Entrada, algumas,
                                         pasta / "pdf", {.nfe = true, .pdf = true}, geraPdf);
        // Failures are only shown; they do not change the count or the exit status.
        for (const auto& f : r.falhas) std::cerr << f << '\n';
        // Each note here gives an XML and a PDF, so 100 notes make 200 files and halving gives
        // 100.
        return r.arquivos.size() / 2;  // the PDFs
    });
    mostra("pdf (DANFE desenhado + XML)", comPdf);

    // The connection is closed before the folder holding its database file is removed.
    conexao.reset();
    fs::remove_all(pasta);
    return 0;
}
