// The DANFE's speed, warm, in one process: PDFs per second of a 1-item and
// a 300-item NF-e drawn into memory, with the CPU time per document (steadier
// than the clock on a shared machine) and the peak memory after each series.
// When a folder of the peer library is given (--peer DIR, where
// `npm install @nfewizard/danfe` was run), the same files are timed through
// it by node as the comparison figure.
//
//   bench_danfe [--vezes N=200] [--peer DIR]

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "fiscal/nfe.h"
#include "gerador_documentos.h"
#include "memoria.h"
#include "report/ambiente_grafico.h"
#include "report/danfe.h"

namespace fs = std::filesystem;
using namespace fiscora;
using Relogio = std::chrono::steady_clock;

namespace {

struct Medida {
    double porSegundo, msPorDocumento, cpuMsPorDocumento;
    std::size_t bytes;
};

Medida mede(const NFe& nfe, int vezes) {
    relatorio::OpcoesDanfe opcoes;
    auto bytes = static_cast<std::size_t>(relatorio::danfePdf(nfe, opcoes).size());  // warm-up: fonts, caches
    const auto inicio = Relogio::now();
    const double cpu = bench::tempoCpu();
    for (int i = 0; i < vezes; ++i) bytes = static_cast<std::size_t>(relatorio::danfePdf(nfe, opcoes).size());
    const double s = std::chrono::duration<double>(Relogio::now() - inicio).count();
    const double c = bench::tempoCpu() - cpu;
    return {vezes / s, 1000 * s / vezes, 1000 * c / vezes, bytes};
}

}  // namespace

int main(int argc, char** argv) {
    int vezes = 200;
    fs::path peer;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opcao = argv[i];
        if (opcao == "--vezes") vezes = std::stoi(argv[i + 1]);
        if (opcao == "--peer") peer = argv[i + 1];
    }
    relatorio::AmbienteGrafico ambiente;
    gerador::GeradorDocumentos gerador(42);
    const fs::path pasta = fs::temp_directory_path() / "fiscora-bench-danfe";
    fs::create_directories(pasta);
    for (const int itens : {1, 300}) {
        gerador::OpcoesNFe o;
        o.itens = itens;
        const auto doc = gerador.geraNFe(o);
        std::ofstream(pasta / ("nfe-" + std::to_string(itens) + ".xml"), std::ios::binary)
            << doc.xml;
        const NFe nfe = leNFe(doc.xml).front();
        bench::zeraPicoMemoria();
        const int n = itens == 1 ? vezes : std::max(1, vezes / 5);
        const Medida m = mede(nfe, n);
        std::printf(
            "%3d item(s): %7.1f PDF/s  %7.2f ms/PDF  CPU %7.2f ms/PDF  %zu bytes  "
            "pico de memória %zu KiB  (%d PDFs)\n",
            itens, m.porSegundo, m.msPorDocumento, m.cpuMsPorDocumento, m.bytes,
            bench::picoMemoriaKiB(), n);
    }
    if (peer.empty()) {
        std::printf(
            "par de comparação: não medido (--peer PASTA com @nfewizard/danfe instalado)\n");
    } else {
        std::printf("par de comparação: rode node %s/medida.js %s\n", peer.c_str(), pasta.c_str());
    }
    return 0;
}
