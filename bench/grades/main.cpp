// The desktop over a large store, offscreen: the time to the first usable
// main window and to the first rows of a one-month NF-e search, then two
// years, the jump to the last row, the issuer pick list and the system
// page; for each, the CPU time and the statements that took the time. The
// store is built once (see armazem.h) and kept at --banco.
//
//   bench_grades [--notas N=1000000] [--participantes P=5000] [--itens K=5]
//                [--banco ARQ] [--comandos Q=6]

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "app/modulo_dados.h"
#include "armazem.h"
#include "core/datas.h"
#include "core/localidade.h"
#include "db/conexao.h"
#include "memoria.h"
#include "ui/comum/aplicacao_qt.h"
#include "ui/comum/prompt_janela.h"
#include "ui/faixa/faixa.h"
#include "ui/grade/grade.h"
#include "ui/janela_principal/janela_principal.h"

namespace fs = std::filesystem;
using namespace fiscora;
using Relogio = std::chrono::steady_clock;

namespace {

// Where the time of one step went, statement by statement.
class Rastreio {
public:
    // Folds each run of spaces, tabs and line breaks into one space and drops leading whitespace.
    // A statement split over indented lines is therefore keyed the same as its one-line form.
    void anota(std::string_view sql, std::chrono::nanoseconds tempo) {
        std::string texto;
        for (const char c : sql) {
            if (c == '\n' || c == '\r' || c == '\t') {
                if (!texto.empty() && texto.back() != ' ') texto += ' ';
            } else if (c != ' ' || (!texto.empty() && texto.back() != ' ')) {
                texto += c;
            }
        }
        // operator[] starts a statement seen for the first time at zero calls and zero time.
        auto& [vezes, total] = comandos_[texto];
        ++vezes;
        total += tempo;
    }
    void limpa() { comandos_.clear(); }
    // Sorts a copy of the entries by total time, largest first, and prints how many distinct
    // statements there were and their summed time. It then prints the first quantos entries with
    // time, call count and at most 150 characters of text; with quantos 0 only the summary line
    // appears.
    void imprime(int quantos) const {
        std::vector<std::pair<std::string, std::pair<int, std::chrono::nanoseconds>>> lista(
            comandos_.begin(), comandos_.end());
        std::sort(lista.begin(), lista.end(),
                  [](const auto& a, const auto& b) { return a.second.second > b.second.second; });
        std::chrono::nanoseconds soma{};
        for (const auto& c : lista) soma += c.second.second;
        std::printf("      %zu comando(s) distintos, %.1f ms no banco\n", lista.size(),
                    std::chrono::duration<double, std::milli>(soma).count());
        for (int i = 0; i < quantos && i < static_cast<int>(lista.size()); ++i) {
            const auto& [sql, medida] = lista[static_cast<std::size_t>(i)];
            std::printf("      %8.1f ms %5dx  %.150s\n",
                        std::chrono::duration<double, std::milli>(medida.second).count(),
                        medida.first, sql.c_str());
        }
    }

private:
    std::map<std::string, std::pair<int, std::chrono::nanoseconds>> comandos_;
};

// Global because the observer installed in main is a lambda without captures; it accumulates until
// fecha clears it.
Rastreio rastreio;

// Runs what the event loop has queued, timers due now included, until
// `pronto` holds (at most `limite`), and then a few rounds more.
bool assenta(const std::function<bool()>& pronto = {},
             std::chrono::seconds limite = std::chrono::seconds(120)) {
    // Gives the event loop at most 5 ms at a time until pronto holds; if the limit passes first,
    // the result is false. The ten closing rounds run in every case, also without pronto, to flush
    // work posted by the last events.
    const auto fim = Relogio::now() + limite;
    bool ok = true;
    if (pronto) {
        while (!pronto()) {
            if (Relogio::now() > fim) {
                ok = false;
                break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return ok;
}

// The default initializers read the wall clock and CPU time when the object is made, so declaring
// a Passo starts its measure.
struct Passo {
    std::string nome;
    Relogio::time_point inicio = Relogio::now();
    double cpu = bench::tempoCpu();
};

// Prints the step's wall and CPU milliseconds, then the statements seen since the last fecha, and
// clears them. Statements run between one fecha and the next Passo are therefore counted in the
// next step.
double fecha(const Passo& p, int comandos, const std::string& extra = {}) {
    const double s = std::chrono::duration<double>(Relogio::now() - p.inicio).count();
    std::printf("  %-44s %8.0f ms  (CPU %.0f ms)%s\n", p.nome.c_str(), s * 1000,
                (bench::tempoCpu() - p.cpu) * 1000, extra.c_str());
    rastreio.imprime(comandos);
    rastreio.limpa();
    return s;
}

void escreve(const fs::path& arquivo, const std::string& texto) {
    fs::create_directories(arquivo.parent_path());
    // Binary mode writes the text unchanged, and the unnamed stream closes when the statement
    // ends.
    std::ofstream(arquivo, std::ios::binary) << texto;
}

// An installation folder that passes the start-up check, over the store.
void preparaInstalacao(const fs::path& pasta, const fs::path& banco) {
    for (const char* programa : {"FiscoraP", "FiscoraTA", "FiscoraT", "FiscoraCons"}) {
        escreve(pasta / programa, "");
    }
    for (const char* familia : {"NFe", "CTe", "MDFe"}) {
        escreve(pasta / familia / "schemas" / "a.xsd", "<xs:schema/>");
    }
    // The database entry names the store built earlier, so the window opens that store, with the
    // bench's company as the only one listed.
    escreve(pasta / "kvoDEdA.ini", "[Processamento]\nDirTemp=" + (pasta / "tmp").string() +
                                       "\n[SEFAZ]\nUF=SP\n[DB]\nDatabase=" + banco.string() +
                                       "\nUser=SYSDBA\n[Empresas]\nCNPJ0=" +
                                       bench::kEmpresaPropria + "\nRazao0=EMPRESA DO BENCH\n");
}

// dm is declared first, so it is destroyed after janela, which was built holding a reference to
// it.
struct Janela {
    std::unique_ptr<ModuloDados> dm;
    std::unique_ptr<JanelaPrincipal> janela;
};

Janela abreJanela(const fs::path& pasta, PromptJanela& prompt) {
    Janela j;
    j.dm = std::make_unique<ModuloDados>("/opt/fiscora/FiscoraT", pasta);
    j.dm->Usuario = "MARVANE";
    j.janela = std::make_unique<JanelaPrincipal>(*j.dm, prompt);
    if (!j.janela->inicia()) throw std::runtime_error("a janela não iniciou");
    j.janela->resize(1600, 900);
    j.janela->show();
    // The window counts as usable once its current grid exists and that grid's model is open.
    assenta([&] {
        Grade* g = j.janela->gradeAtual();
        return g != nullptr && g->modelo().aberto();
    });
    return j;
}

QDate diaDe(std::chrono::year_month_day d) {
    return {static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
            static_cast<int>(static_cast<unsigned>(d.day()))};
}

std::string linhas(const Grade& g) {
    // modelo() is reached through const_cast because g arrives const.
    const auto& m = const_cast<Grade&>(g).modelo();
    return ", " + std::to_string(m.totalLinhas()) + " nota(s)";
}

}  // namespace

int main(int argc, char** argv) {
    preparaLocalidade();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::OpcoesArmazem opcoes;
    fs::path banco;
    int comandos = 6;
    // Options come as name and value pairs. A last name without a value is ignored, and an unknown
    // name ends the run with status 2.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opcao = argv[i];
        const std::string valor = argv[i + 1];
        if (opcao == "--notas") {
            opcoes.notas = std::stoll(valor);
        } else if (opcao == "--participantes") {
            opcoes.participantes = std::stoll(valor);
        } else if (opcao == "--itens") {
            opcoes.itens = std::stoi(valor);
        } else if (opcao == "--banco") {
            banco = valor;
        } else if (opcao == "--comandos") {
            comandos = std::stoi(valor);
        } else {
            std::cerr << "opção desconhecida: " << opcao << "\n";
            return 2;
        }
    }
    if (banco.empty()) {
        // The defaults give notas-1000000-partes-5000-itens-5.fdb, so each combination of sizes
        // keeps its own store and a rerun with the same sizes reuses it.
        banco = fs::path("/var/tmp/fiscora-bench-grades") /
                ("notas-" + std::to_string(opcoes.notas) + "-partes-" +
                 std::to_string(opcoes.participantes) + "-itens-" + std::to_string(opcoes.itens) +
                 ".fdb");
    }
    std::cout << "armazém " << banco.string() << "\n";
    const double construcao = bench::preparaArmazem(banco, opcoes);
    if (construcao > 0) {
        std::printf("  construído em %.0f s (%.0f notas/s)\n", construcao,
                    static_cast<double>(opcoes.notas) / construcao);
    } else {
        std::cout << "  já construído\n";
    }

    QApplication app(argc, argv);
    preparaAplicacao(app, QStringLiteral("Fiscora | Gerenciador de XML"));
    // The process id keeps concurrent runs apart; the folder is removed at the end.
    const fs::path pasta =
        fs::temp_directory_path() / ("fiscora-bench-grades-" + std::to_string(::getpid()));
    preparaInstalacao(pasta, banco);
    PromptJanela prompt;
    // Answers every dialog at once, since nothing can be clicked offscreen: message boxes are
    // logged and answered No, and any other dialog is rejected.
    prompt.defineExecutor([](QDialog& d) {
        if (auto* box = qobject_cast<QMessageBox*>(&d)) {
            std::cerr << "  [caixa] " << box->text().toStdString() << "\n";
            return static_cast<int>(QMessageBox::No);
        }
        return static_cast<int>(QDialog::Rejected);
    });
    Conexao::defineObservadorInicial(
        [](std::string_view sql, std::chrono::nanoseconds tempo) { rastreio.anota(sql, tempo); });

    // The first start brings the schema up to this version (new indexes are
    // built here) and leaves the system's file cache warm, as a second start
    // of the day finds it; the measured start is the next one.
    {
        Passo p{"primeira partida (atualiza a estrutura)"};
        Janela j = abreJanela(pasta, prompt);
        // 0 prints only the summary line; this first window is destroyed when the block ends.
        fecha(p, 0);
        j.janela->close();
    }
    // Resets the peak so the figure printed at the end covers the measured start onward; the
    // reset's result is not checked here.
    bench::zeraPicoMemoria();
    std::cout << "\nmedidas (plataforma offscreen):\n";

    Passo partida{"janela utilizável (aba Entidades)"};
    Janela j = abreJanela(pasta, prompt);
    fecha(partida, comandos, linhas(*j.janela->gradeAtual()));
    JanelaPrincipal& janela = *j.janela;

    {
        Passo p{"aba NF-e (emissão hoje, listas de nomes)"};
        janela.faixa().selecionaAba(QStringLiteral("NF-e"));
        // The NF-e step ends once the issuer list has entries.
        assenta([&] { return janela.edtEmit->count() > 0; });
        fecha(p, comandos, linhas(*janela.grade("sfnetne")));
    }
    using namespace std::chrono;
    const year_month_day hoje_ = hoje();
    // If today is in month M, mesPassado is the 1st of M and inicioMes the day before it, the last
    // day of M − 1. primeiroDoMes is then the 1st of M − 1, so the one-month search covers the
    // whole previous month.
    const year_month_day mesPassado{hoje_.year() / hoje_.month() / 1};
    const year_month_day inicioMes{(sys_days{mesPassado} - days{1})};
    const year_month_day primeiroDoMes{inicioMes.year() / inicioMes.month() / 1};
    Grade& notas = *janela.grade("sfnetne");
    // The first rows are on screen when the search has returned: the grid
    // paints its first page before it returns. The count and sum come after,
    // in the next round of the event loop.
    const auto pesquisa = [&](const std::string& nome, year_month_day de, year_month_day ate) {
        // The dates are set before the step starts, but any statements they cause are traced into
        // that step.
        janela.edtDtInicialN->setDate(diaDe(de));
        janela.edtDtFinalN->setDate(diaDe(ate));
        Passo p{nome + " (primeiras linhas)"};
        janela.comando(QStringLiteral("btnPesqN"))->trigger();
        fecha(p, comandos, ", " + std::to_string(notas.modelo().linhasLidas()) + " linha(s) lidas");
        Passo contagem{nome + " (contagem e soma)"};
        assenta([&] { return !notas.modelo().contando(); });
        fecha(contagem, comandos, linhas(notas));
    };
    pesquisa("pesquisa NF-e de um mês", primeiroDoMes, inicioMes);
    // Today minus 729 days through today is the same 730-day span the store's notes cover.
    pesquisa("pesquisa NF-e de dois anos", year_month_day{sys_days{hoje_} - days{729}}, hoje_);
    {
        notas.visao().setFocus();
        // The cursor starts on the first row, and the settling that follows happens before the
        // measured step begins.
        notas.visao().setCurrentIndex(notas.modelo().index(0, 0));
        assenta();
        Passo p{"Ctrl+End na pesquisa de dois anos"};
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(&notas.visao(), &tecla);
        const int ultima = static_cast<int>(notas.modelo().totalLinhas()) - 1;
        const bool chegou = assenta(
            [&] {
                const QModelIndex atual = notas.visao().currentIndex();
                // The step ends only when the cursor is on the last row and that row's first
                // column reads non-empty. With no rows, ultima is −1 and the wait runs its full 60
                // s; on timeout the row reached is reported.
                return atual.row() == ultima &&
                       !notas.modelo().data(atual.siblingAtColumn(0)).toString().isEmpty();
            },
            std::chrono::seconds(60));
        fecha(p, comandos,
              chegou ? ", na última linha"
                     : ", parou na linha " + std::to_string(notas.visao().currentIndex().row()));
    }
    {
        Passo p{"lista de emitentes: digita \"COM\""};
        janela.edtEmit->setFocus();
        janela.edtEmit->lineEdit()->clear();
        for (const QChar c : QStringLiteral("COM")) {
            // Each letter is sent as a key press carrying its text into the combo's line edit, as
            // typing would.
            QKeyEvent tecla(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(janela.edtEmit->lineEdit(), &tecla);
        }
        assenta();
        fecha(p, comandos, ", " + std::to_string(janela.edtEmit->count()) + " nome(s) na lista");
    }
    {
        Passo p{"aba Fiscora (contadores)"};
        janela.faixa().selecionaAba(QStringLiteral("Fiscora"));
        assenta();
        fecha(p, comandos);
    }
    std::printf("  pico de memória: %zu KiB\n", bench::picoMemoriaKiB());
    j.janela->close();
    // The window is destroyed before the data module it refers to, and then the installation
    // folder is removed.
    j.janela.reset();
    j.dm.reset();
    fs::remove_all(pasta);
    return 0;
}
