// The commands of FiscoraCons in the order the help lists them, the
// program's own options, and the finding of a command by its words.

#include <algorithm>
#include <sstream>

#include "comando.h"

namespace fiscora::cons {
namespace {

// Splits a name on whitespace, so "banco info" gives {"banco", "info"}. An empty view gives an
// empty vector.
std::vector<std::string> palavras(std::string_view nome) {
    std::vector<std::string> r;
    std::istringstream in{std::string(nome)};
    for (std::string p; in >> p;) r.push_back(p);
    return r;
}

// Matches only when args starts with every word of nome. An empty nome never matches, so a command
// with no English name cannot match every input through it.
bool comeca(const std::vector<std::string>& args, const std::vector<std::string>& nome) {
    return !nome.empty() && nome.size() <= args.size() &&
           std::equal(nome.begin(), nome.end(), args.begin());
}

}  // namespace

// Built on the first call. This order is the order of the general help. When two matches have the
// same length, achaComando keeps the earlier entry.
const std::vector<const Comando*>& comandos() {
    static const std::vector<const Comando*> lista = {
        &comandoVersao(),
        &comandoInicia(),
        &comandoConfiguracaoObtem(),
        &comandoConfiguracaoDefine(),
        &comandoConfiguracaoGrava(),
        &comandoConfiguracaoVerifica(),
        &comandoBancoAtualiza(),
        &comandoBancoInfo(),
        &comandoRegistroLista(),
        &comandoRegistroLimpa(),
        &comandoProcessa(),
        &comandoImporta(),
        &comandoConsulta(),
        &comandoCertificados(),
        &comandoDistribuicao(),
        &comandoManifesta(),
        &comandoCiclo(),
        &comandoDanfe(),
        &comandoDacte(),
        &comandoExporta(),
        &comandoEmailReceber(),
        &comandoEmailEnviar(),
        &comandoBackup(),
    };
    return lista;
}

const std::vector<Opcao>& opcoesDoPrograma() {
    static const std::vector<Opcao> opcoes = {
        {.nome = "--dir",
         .valor = "PASTA",
         .ajuda = "pasta de instalação (padrão: a pasta do programa)"},
        {.nome = "--help", .ajuda = "mostra esta ajuda, ou a de um comando", .outroNome = "-h"},
    };
    return opcoes;
}

// Tries both names of every command and keeps the match with the most words, replacing it only on
// a strictly longer one. Example: args {"db","info","x"} match "db info", which returns the banco
// info command with usadas 2. With no match it returns nullptr and usadas stays 0.
const Comando* achaComando(const std::vector<std::string>& args, std::size_t& usadas) {
    const Comando* melhor = nullptr;
    usadas = 0;
    for (const Comando* c : comandos()) {
        for (const std::string_view nome : {c->nome, c->nomeIngles}) {
            const auto p = palavras(nome);
            if (comeca(args, p) && p.size() > usadas) {
                melhor = c;
                usadas = p.size();
            }
        }
    }
    return melhor;
}

}  // namespace fiscora::cons
