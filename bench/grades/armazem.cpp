/*
 * Builds the grid bench's store once and times the build. preparaArmazem creates the Firebird
 * database under a ".parcial" name and turns off forced writes with gfix. It then brings up the
 * schema and files generated notes in transactions of kNotasPorTransacao. Last, it restores forced
 * writes and renames the file into place. Issue days run in order across two years ending today,
 * and each party goes through gravaParte only on its first appearance, tracked in a set kept for
 * the whole build.
 */
#include "armazem.h"

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <iostream>
#include <unordered_set>
#include <vector>

#include "core/datas.h"
#include "core/prompt_console.h"
#include "db/atualiza_estrutura.h"
#include "db/conexao.h"
#include "fiscal/nfe.h"
#include "gerador_documentos.h"
#include "intake/entidade.h"
#include "intake/importa_nfe_interno.h"

namespace fiscora::bench {
namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

// Notes per transaction: large enough that commits cost nothing, small
// enough that the engine's undo log stays modest.
constexpr std::int64_t kNotasPorTransacao = 5'000;

// Hands the party's registration and address fields to gravaEntidade, with papel as the role tag,
// in the order that function takes them.
void gravaParte(AmbienteIntake& ambiente, const Participante& p, std::string& cnpj,
                const char* papel) {
    const auto& e = p.endereco;
    gravaEntidade(ambiente, cnpj, p.IE, papel, e.UF, e.xMun, e.CEP, e.xBairro, e.nro, e.xLgr,
                  p.xNome);
}

extern "C" char** environ;

// gfix's "-write": with "async" the engine stops forcing every page it
// writes to disk, which makes a build of a million notes take minutes
// instead of hours; the finished store goes back to "sync", as the program
// creates its databases. Without gfix the build is only slower.
void escritaForcada(const fs::path& banco, const char* modo) {
    // The strings own the argument text and argv only points into their buffers, so args must
    // outlive the spawn.
    std::vector<std::string> args = {"gfix", "-write", modo, banco.string(), "-user", "SYSDBA"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "gfix", nullptr, nullptr, argv.data(), environ) != 0) {
        std::cerr << "  (gfix não encontrado: o armazém é construído com escrita forçada)\n";
        return;
    }
    int estado = 0;
    // Waits for gfix to finish, so the write mode is set before the database is opened or renamed.
    waitpid(pid, &estado, 0);
}

}  // namespace

double preparaArmazem(const fs::path& arquivo, const OpcoesArmazem& opcoes) {
    // A file already at arquivo is taken as a finished store, since only a complete build is
    // renamed there; 0 tells the caller nothing was built.
    if (fs::exists(arquivo)) return 0;
    const auto inicio = Relogio::now();
    const fs::path parcial = arquivo.string() + ".parcial";
    fs::create_directories(arquivo.parent_path());
    // Drops a partial file left by a build that was cut short, so the database is created fresh.
    fs::remove(parcial);
    Conexao::criaBancoFirebird(parcial.string(), "SYSDBA", "");
    escritaForcada(parcial, "async");
    {
        auto conexao = Conexao::abre(configuraConexao(0, parcial.string(), "SYSDBA", ""));
        RelatorioEstrutura relatorio;
        criaEstrutura(*conexao, relatorio);
        atualizaCampos(*conexao, relatorio);
        alargaDecimais(*conexao, relatorio);

        Configuracao config;
        config.Empresas = {{kEmpresaPropria, "EMPRESA DO BENCH"}};
        ModosExecucao modos;
        PromptConsole prompt(std::cerr, std::cerr);
        bool gerouLog = false;
        AmbienteIntake ambiente{*conexao, config, modos, prompt, gerouLog};

        gerador::GeradorDocumentos gerador(42);
        gerador.defineParticipantes(static_cast<std::size_t>(opcoes.participantes));
        // Documents of parties already written; insert(...).second is true only on a document's
        // first appearance.
        std::unordered_set<std::string> partesGravadas;
        // Two years up to today, one day after the other as they were filed.
        using namespace std::chrono;
        const sys_days primeiroDia = sys_days{hoje()} - days{729};
        const std::string direcao = "E";
        std::int64_t feitas = 0;
        while (feitas < opcoes.notas) {
            // Batch end: with 12,000 notes the batches are 0 to 5,000, 5,000 to 10,000 and 10,000
            // to 12,000.
            const std::int64_t ate = std::min(opcoes.notas, feitas + kNotasPorTransacao);
            emTransacao(*conexao, [&] {
                for (std::int64_t i = feitas; i < ate; ++i) {
                    gerador::OpcoesNFe o;
                    o.itens = opcoes.itens;
                    o.destinatario = kEmpresaPropria;
                    // The issue day grows with i across 730 days: with 1,000,000 notes, i = 0
                    // gives primeiroDia and i = 999,999 gives 999,999 × 730 / 1,000,000 = 729,
                    // which is today.
                    o.emissao = year_month_day{primeiroDia + days{i * 730 / opcoes.notas}};
                    const auto gerada = gerador.geraNFe(o);
                    // Only the first note parsed from the generated XML is filed, and at throws if
                    // there is none.
                    const NFe nfe = leNFe(gerada.xml).at(0);
                    importacao_nfe::Documento d{ambiente,
                                                nullptr,
                                                nfe,
                                                0,
                                                gerada.xml,
                                                gerada.chave + "-procNFe.xml",
                                                direcao,
                                                false,
                                                nfe.emit.documento(),
                                                nfe.dest.documento()};
                    // A party is written once; the importer would find it
                    // unchanged on every later note.
                    if (partesGravadas.insert(d.cnpjEmitente).second) {
                        gravaParte(ambiente, nfe.emit, d.cnpjEmitente, "EMI");
                    }
                    if (partesGravadas.insert(d.cnpjDestinatario).second) {
                        gravaParte(ambiente, nfe.dest, d.cnpjDestinatario, "DES");
                    }
                    bool jaExiste = false;
                    importacao_nfe::arquivaNoLado(d, Acervo::Entrada, jaExiste);
                }
            });
            feitas = ate;
            // The carriage return rewrites the same terminal line after each batch, showing
            // seconds since the start.
            const double s = std::chrono::duration<double>(Relogio::now() - inicio).count();
            std::cout << "\r  armazém: " << feitas << " de " << opcoes.notas << " notas, " << s
                      << " s" << std::flush;
        }
        std::cout << "\n";
    }
    escritaForcada(parcial, "sync");
    // The rename comes after the write mode is back to sync, so a file at arquivo is one whose
    // build ran to the end.
    fs::rename(parcial, arquivo);
    return std::chrono::duration<double>(Relogio::now() - inicio).count();
}

}  // namespace fiscora::bench
