// The help of FiscoraCons: every usage line and option list comes from the
// declarations, so the help cannot drift from what the reader accepts.

#include "ajuda.h"

#include <ostream>

namespace fiscora::cons {
namespace {

constexpr std::size_t kLargura = 80;  // columns of the help's wrapped lines

std::string uso(const Comando& c) {
    const std::string forma =
        c.forma.empty() ? sinopse(c.opcoes, c.posicionais) : std::string(c.forma);
    return std::string(c.nome) + (forma.empty() ? "" : " ") + forma;
}

}  // namespace

void ajudaGeral(std::ostream& out) {
    out << "Uso: FiscoraCons [--dir PASTA] COMANDO [ARGUMENTOS]\n\n"
        << listaOpcoes(opcoesDoPrograma()) << "\nComandos:\n";
    // The English names, once, wrapped as the rest of the help.
    std::string ingleses = "Os nomes antigos, em inglês, continuam aceitos:";
    std::size_t linha = ingleses.size();
    for (const Comando* c : comandos()) {
        out << "  " << uso(*c) << "\n      " << c->resumo << '\n';
        if (c->nomeIngles.empty()) continue;
        const std::string item = std::string(c->nomeIngles) + " (" + std::string(c->nome) + "),";
        if (linha + 1 + item.size() > kLargura) {
            ingleses += '\n';
            linha = 0;
        } else {
            ingleses += ' ';
            ++linha;
        }
        ingleses += item;
        linha += item.size();
    }
    ingleses.back() = '.';
    out << '\n'
        << ingleses << "\n\nUse FiscoraCons COMANDO --help para os detalhes de um comando.\n";
}

void ajudaComando(const Comando& c, std::ostream& out) {
    out << "Uso: FiscoraCons [--dir PASTA] " << uso(c) << "\n\n" << c.resumo << '\n';
    if (!c.ajuda.empty()) out << '\n' << c.ajuda << '\n';
    if (!c.opcoes.empty()) out << "\nOpções:\n" << listaOpcoes(c.opcoes);
    if (!c.nomeIngles.empty()) out << "\nTambém aceito pelo nome antigo: " << c.nomeIngles << '\n';
}

}  // namespace fiscora::cons
