// FiscoraCons: the batch operations of Fiscora for a terminal, cron or a
// systemd timer. Exit status 0 only when the run did what was asked.

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "ajuda.h"
#include "comando.h"
#include "core/localidade.h"
#include "core/modos_execucao.h"
#include "core/pasta_programa.h"

// The locale is prepared before anything is parsed or printed.
int main(int argc, char** argv) {
    fiscora::preparaLocalidade();
    using namespace fiscora::cons;

    Argumentos doPrograma;
    try {
        // The program's own options are taken out wherever they stand, so "--dir X processa" and
        // "processa --dir X" both work. Everything else stays positional for the command lookup.
        doPrograma = separaOpcoes({argv + 1, argv + argc}, opcoesDoPrograma());
    } catch (const ErroUso& e) {
        std::cerr << "FiscoraCons: " << e.mensagem << '\n';
        return kUsoErrado;
    }
    const bool ajuda = doPrograma.tem("--help");
    const std::vector<std::string>& resto = doPrograma.posicionais();

    std::size_t usadas = 0;
    // achaComando matches command words at the start of resto and sets usadas to how many it
    // consumed, for example 2 for "configuracao obtem".
    const Comando* comando = achaComando(resto, usadas);
    if (comando == nullptr) {
        // With no command found, --help prints the general help to stdout with success, while an
        // empty line prints it to stderr as a usage error.
        if (ajuda || resto.empty()) {
            ajudaGeral(ajuda ? std::cout : std::cerr);
            return ajuda ? kSucesso : kUsoErrado;
        }
        std::cerr << "FiscoraCons: comando desconhecido \"" << resto.front()
                  << "\". Use FiscoraCons --help para ver os comandos.\n";
        return kUsoErrado;
    }
    if (ajuda) {
        ajudaComando(*comando, std::cout);
        return kSucesso;
    }

    // Messages name the command as it was typed, by either of its names.
    std::string nome;
    // For example, typing "settings get" gives nome "settings get" even though the command is
    // declared as "configuracao obtem".
    for (std::size_t i = 0; i < usadas; ++i) nome += (i > 0 ? " " : "") + resto[i];
    const std::filesystem::path programa = fiscora::pastaDoPrograma(argv[0]);
    const auto pasta = doPrograma.valor("--dir");
    // --dir is made absolute against the current directory. Without it, the installation folder is
    // the program's own folder.
    Contexto ctx{pasta ? std::filesystem::absolute(*pasta) : programa,
                 programa,
                 fiscora::linhaDeComando(argc, argv),
                 std::cout,
                 std::cerr,
                 nome};
    try {
        // Only the words after the command's name are read against that command's declaration.
        const Argumentos args =
            leArgumentos({resto.begin() + static_cast<std::ptrdiff_t>(usadas), resto.end()},
                         comando->opcoes, comando->posicionais);
        // The command's return value becomes the process exit status.
        return comando->executa(ctx, args);
    } catch (const ErroUso& e) {
        std::cerr << "FiscoraCons " << nome << ": " << e.mensagem << '\n';
        ajudaComando(*comando, std::cerr);
        return kUsoErrado;
    } catch (const std::exception& e) {
        std::cerr << "FiscoraCons " << nome << ": " << e.what() << '\n';
        return kFalha;
    }
}
