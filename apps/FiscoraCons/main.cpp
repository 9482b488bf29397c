// FiscoraCons: the batch operations of Fiscora for a terminal, cron or a
// systemd timer. Exit status 0 only when the run did what was asked.

#include <exception>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "comando.h"
#include "core/localidade.h"
#include "core/modos_execucao.h"
#include "core/pasta_programa.h"

namespace {

using fiscora::cons::Comando;
using fiscora::cons::comandos;

std::vector<std::string> palavras(std::string_view nome) {
    std::vector<std::string> r;
    std::istringstream in{std::string(nome)};
    for (std::string p; in >> p;) r.push_back(p);
    return r;
}

// The subcommand named by the first words of `args` (the longest that matches).
const Comando* achaComando(const std::vector<std::string>& args, std::size_t& usadas) {
    const Comando* melhor = nullptr;
    for (const auto& c : comandos()) {
        const auto nome = palavras(c.nome);
        if (nome.size() <= args.size() && std::equal(nome.begin(), nome.end(), args.begin()) &&
            (melhor == nullptr || nome.size() > usadas)) {
            melhor = &c;
            usadas = nome.size();
        }
    }
    return melhor;
}

void ajudaGeral(std::ostream& out) {
    out << "Uso: FiscoraCons [--dir PASTA] COMANDO [ARGUMENTOS]\n\n"
           "  --dir PASTA  pasta de instalação (padrão: a pasta do programa)\n\n"
           "Comandos:\n";
    for (const auto& c : comandos()) {
        out << "  " << c.nome << (c.uso.empty() ? "" : " ") << c.uso << "\n      " << c.resumo
            << '\n';
    }
    out << "\nUse FiscoraCons COMANDO --help para os detalhes de um comando.\n";
}

void ajudaComando(const Comando& c, std::ostream& out) {
    out << "Uso: FiscoraCons [--dir PASTA] " << c.nome << (c.uso.empty() ? "" : " ") << c.uso
        << "\n\n"
        << c.resumo << '\n';
    if (!c.ajuda.empty()) out << '\n' << c.ajuda << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    fiscora::preparaLocalidade();
    using namespace fiscora::cons;
    std::vector<std::string> args(argv + 1, argv + argc);

    std::optional<std::filesystem::path> pasta;
    bool ajuda = false;
    std::vector<std::string> resto;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--dir") {
            if (i + 1 == args.size()) {
                std::cerr << "FiscoraCons: --dir precisa do nome de uma pasta.\n";
                return kUsoErrado;
            }
            pasta = args[++i];
        } else if (args[i].rfind("--dir=", 0) == 0) {
            pasta = args[i].substr(6);
        } else if (args[i] == "--help" || args[i] == "-h") {
            ajuda = true;
        } else {
            resto.push_back(args[i]);
        }
    }

    std::size_t usadas = 0;
    const Comando* comando = achaComando(resto, usadas);
    if (comando == nullptr) {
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

    const std::filesystem::path programa = fiscora::pastaDoPrograma(argv[0]);
    Contexto ctx{pasta ? std::filesystem::absolute(*pasta) : programa, programa,
                 fiscora::linhaDeComando(argc, argv), std::cout, std::cerr};
    try {
        return comando->executa(ctx,
                                {resto.begin() + static_cast<std::ptrdiff_t>(usadas), resto.end()});
    } catch (const ErroUso& e) {
        std::cerr << "FiscoraCons " << comando->nome << ": " << e.mensagem << '\n';
        ajudaComando(*comando, std::cerr);
        return kUsoErrado;
    } catch (const std::exception& e) {
        std::cerr << "FiscoraCons " << comando->nome << ": " << e.what() << '\n';
        return kFalha;
    }
}
