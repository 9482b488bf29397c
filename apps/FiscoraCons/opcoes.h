#pragma once
// The options and arguments a command accepts, declared as data beside its
// code, and the one reader of a command line against such a declaration.
// The same declaration writes the command's usage line and option list.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fiscora::cons {

// Thrown for a wrong call; main prints it with the command's usage.
struct ErroUso {
    std::string mensagem;
};

struct Opcao {
    std::string_view nome;        // as typed, "--cnpj"
    std::string_view valor = {};  // the value's name in the usage; empty for a switch
    std::string_view ajuda = {};  // one or more lines for the option list
    std::vector<std::string_view> aceitos = {};  // the only values allowed, when a fixed set
    bool obrigatoria = false;
    bool repete = false;              // may be given again, each value kept
    int grupo = 0;                    // options of one group (not 0) exclude each other
    std::string_view outroNome = {};  // an older name still accepted, "--from"
};

struct Posicional {
    std::string_view nome;  // in the usage, "CHAVE"
    bool opcional = false;
    bool repete = false;  // any number of them (at least one unless opcional)
};

// What a command line said, by the declared names.
class Argumentos {
public:
    // Whether the option was given (a switch, or an option with its value).
    bool tem(std::string_view opcao) const;
    // The option's value; nullopt when it was not given.
    std::optional<std::string> valor(std::string_view opcao) const;
    // Every value of an option that may repeat, in the order given.
    const std::vector<std::string>& valores(std::string_view opcao) const;
    const std::vector<std::string>& posicionais() const { return posicionais_; }

private:
    friend Argumentos leArgumentos(const std::vector<std::string>&, const std::vector<Opcao>&,
                                   const std::vector<Posicional>&);
    friend Argumentos separaOpcoes(std::vector<std::string>, const std::vector<Opcao>&);
    const std::vector<std::string>& dados(std::string_view opcao) const;

    std::vector<std::string_view> declaradas_;
    std::map<std::string, std::vector<std::string>, std::less<>> dadas_;
    std::vector<std::string> posicionais_;
};

// Reads `args` against the declaration: an option is "--nome VALOR" or
// "--nome=VALOR"; anything else not starting with "--" is positional.
// Throws ErroUso for an unknown option, a missing or unlisted value, an
// option given twice that may not repeat, two options of one group, a
// missing required option, and too few or too many positionals.
Argumentos leArgumentos(const std::vector<std::string>& args, const std::vector<Opcao>& opcoes,
                        const std::vector<Posicional>& posicionais);

// Takes the declared options out of `args` wherever they stand and leaves
// everything else, in order, as positionals: the program's own options
// come before or after the command's words and options.
Argumentos separaOpcoes(std::vector<std::string> args, const std::vector<Opcao>& opcoes);

// "[--cnpj CNPJ]", "--loja entrada|saida|cte", "CHAVE..." and so on, joined
// by blanks: positionals first, then options in their declared order.
std::string sinopse(const std::vector<Opcao>& opcoes, const std::vector<Posicional>& posicionais);

// One entry per option, its help lines aligned after the longest name.
std::string listaOpcoes(const std::vector<Opcao>& opcoes);

}  // namespace fiscora::cons
