// The command-line reader of FiscoraCons and the usage text it shares with
// the declarations: every command is read the same way, so an unknown option
// or an option missing its value is told the same way everywhere.

#include "opcoes.h"

#include <algorithm>
#include <stdexcept>

namespace fiscora::cons {
namespace {

std::string texto(std::string_view s) {
    return std::string(s);
}

// Matches either the current name or, when one is set, the older outroNome. The first match in
// declared order wins.
const Opcao* declarada(const std::vector<Opcao>& opcoes, std::string_view nome) {
    for (const Opcao& o : opcoes) {
        if (o.nome == nome || (!o.outroNome.empty() && o.outroNome == nome)) return &o;
    }
    return nullptr;
}

// At least three characters are needed, so a bare "--" and a short "-x" both count as positionals
// here.
bool pareceOpcao(std::string_view arg) {
    return arg.size() > 2 && arg.starts_with("--");
}

// "--loja entrada|saida|cte" or "--cnpj CNPJ" or "--pdf"; `nome` when the
// option was typed by its older name.
std::string formaOpcao(const Opcao& o, std::string_view nome = {}) {
    // For example, aceitos {entrada, saida, cte} gives "--loja entrada|saida|cte". An accepted
    // list takes precedence over valor, and repete appends "...".
    std::string r = texto(nome.empty() ? o.nome : nome);
    if (!o.aceitos.empty()) {
        r += ' ';
        for (std::size_t i = 0; i < o.aceitos.size(); ++i) {
            if (i > 0) r += '|';
            r += o.aceitos[i];
        }
    } else if (!o.valor.empty()) {
        r += ' ' + texto(o.valor);
    }
    if (o.repete) r += "...";
    return r;
}

// Ends a message with a full stop, unless it already ends with "...".
std::string frase(std::string texto) {
    // "informe --cnpj CNPJ" becomes "informe --cnpj CNPJ.", while "CHAVE..." is left as it is.
    if (!texto.ends_with("...")) texto += '.';
    return texto;
}

// "a, b ou c"
std::string enumera(const std::vector<std::string_view>& itens) {
    std::string r;
    for (std::size_t i = 0; i < itens.size(); ++i) {
        // Three items give "a, b ou c", one item gives just itself, and no items give an empty
        // string.
        if (i > 0) r += i + 1 == itens.size() ? " ou " : ", ";
        r += itens[i];
    }
    return r;
}

using Dadas = std::map<std::string, std::vector<std::string>, std::less<>>;

// Records one option as given; `valor` is nullopt for a switch.
void registra(Dadas& dadas, const Opcao& o, std::string_view nome,
              std::optional<std::string> valor) {
    // Values are stored under the declared name, not the typed one, so an option given once by its
    // older name and once by its new name counts as given twice.
    auto& valores = dadas[texto(o.nome)];
    if (!valores.empty() && !o.repete) {
        throw ErroUso{"a opção " + texto(nome) + " só pode ser dada uma vez."};
    }
    // Only values listed in aceitos pass. A switch carries nullopt, skips this check, and stores
    // an empty string so that tem() still sees it.
    if (valor && !o.aceitos.empty() &&
        std::find(o.aceitos.begin(), o.aceitos.end(), *valor) == o.aceitos.end()) {
        throw ErroUso{texto(nome) + " espera " + enumera(o.aceitos) + ", não \"" + *valor + "\"."};
    }
    valores.push_back(valor.value_or(std::string()));
}

// Reads the option at args[i], typed as `nome` (and its value), advancing i
// past what it used.
void leOpcao(const std::vector<std::string>& args, std::size_t& i, const Opcao& o,
             std::string_view nome, std::optional<std::string> valorJunto, Dadas& dadas) {
    // An option with neither a value name nor an accepted list is a switch, so "--pdf=x" is
    // rejected.
    if (o.valor.empty() && o.aceitos.empty()) {
        if (valorJunto) throw ErroUso{"a opção " + texto(nome) + " não recebe valor."};
        registra(dadas, o, nome, std::nullopt);
        return;
    }
    if (!valorJunto) {
        // The next argument is taken as the value unless it is the last one or looks like an
        // option, so "--cnpj --pdf" fails. A value that starts with "--" must be given as
        // "--cnpj=--x".
        if (i + 1 == args.size() || pareceOpcao(args[i + 1])) {
            throw ErroUso{"a opção " + texto(nome) +
                          " precisa de um valor: " + formaOpcao(o, nome) + "."};
        }
        // Advancing i here makes the caller's loop skip the consumed value.
        valorJunto = args[++i];
    }
    registra(dadas, o, nome, std::move(valorJunto));
}

}  // namespace

const std::vector<std::string>& Argumentos::dados(std::string_view opcao) const {
    // Asking for an undeclared option is a programming error, raised as logic_error rather than
    // ErroUso, so main reports it with kFalha and no usage.
    if (std::find(declaradas_.begin(), declaradas_.end(), opcao) == declaradas_.end()) {
        throw std::logic_error("opção não declarada: " + texto(opcao));
    }
    // A shared empty vector lets the function return a reference even for options that were not
    // given.
    static const std::vector<std::string> nenhum;
    const auto it = dadas_.find(opcao);
    return it == dadas_.end() ? nenhum : it->second;
}

bool Argumentos::tem(std::string_view opcao) const {
    return !dados(opcao).empty();
}

std::optional<std::string> Argumentos::valor(std::string_view opcao) const {
    const auto& v = dados(opcao);
    if (v.empty()) return std::nullopt;
    // For a repeated option, only the first value is returned.
    return v.front();
}

const std::vector<std::string>& Argumentos::valores(std::string_view opcao) const {
    return dados(opcao);
}

Argumentos leArgumentos(const std::vector<std::string>& args, const std::vector<Opcao>& opcoes,
                        const std::vector<Posicional>& posicionais) {
    Argumentos lidos;
    // The declared names are recorded so that dados can reject queries about options the command
    // never declared.
    for (const Opcao& o : opcoes) lidos.declaradas_.push_back(o.nome);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!pareceOpcao(arg)) {
            lidos.posicionais_.push_back(arg);
            continue;
        }
        // The split is at the first '=': "--dir=a=b" gives name "--dir" and value "a=b", and
        // "--cnpj=" gives an accepted empty value.
        const auto igual = arg.find('=');
        const std::string nome = arg.substr(0, igual);
        const Opcao* o = declarada(opcoes, nome);
        if (o == nullptr) throw ErroUso{"opção desconhecida: " + nome};
        std::optional<std::string> junto;
        if (igual != std::string::npos) junto = arg.substr(igual + 1);
        leOpcao(args, i, *o, nome, std::move(junto), lidos.dadas_);
    }

    // Required options and group conflicts are checked only after every argument has been read. A
    // conflict names the pair in declared order.
    for (std::size_t a = 0; a < opcoes.size(); ++a) {
        const Opcao& o = opcoes[a];
        if (o.obrigatoria && !lidos.dadas_.contains(o.nome)) {
            throw ErroUso{"informe " + frase(formaOpcao(o))};
        }
        for (std::size_t b = a + 1; b < opcoes.size(); ++b) {
            const Opcao& p = opcoes[b];
            if (o.grupo != 0 && o.grupo == p.grupo && lidos.dadas_.contains(o.nome) &&
                lidos.dadas_.contains(p.nome)) {
                throw ErroUso{"use " + texto(o.nome) + " ou " + texto(p.nome) + ", não os dois."};
            }
        }
    }

    // minimo counts the non-optional positionals, and any repeating one removes the upper bound.
    // For example, CODIGO plus a repeating CHAVE gives minimo 2 and no maximum.
    std::size_t minimo = 0;
    bool semLimite = false;
    for (const Posicional& p : posicionais) {
        if (!p.opcional) ++minimo;
        semLimite = semLimite || p.repete;
    }
    const auto& dados = lidos.posicionais_;
    if (dados.size() < minimo) {
        std::string faltam;
        for (const Posicional& p : posicionais) {
            if (p.opcional) continue;
            // Only the required positionals are listed, for example "faltam argumentos: SEÇÃO
            // CHAVE."
            faltam += (faltam.empty() ? "" : " ") + texto(p.nome) + (p.repete ? "..." : "");
        }
        throw ErroUso{"faltam argumentos: " + frase(faltam)};
    }
    // For example, three positionals given to "configuracao obtem" report the third one as
    // unexpected.
    if (!semLimite && dados.size() > posicionais.size()) {
        throw ErroUso{"argumento inesperado: " + dados[posicionais.size()]};
    }
    return lidos;
}

// Unlike leArgumentos, an undeclared "--x" is kept as a positional instead of raising an error, so
// a command's options pass through to that command's own reader. A declared option missing its
// value still throws ErroUso.
Argumentos separaOpcoes(std::vector<std::string> args, const std::vector<Opcao>& opcoes) {
    Argumentos lidos;
    for (const Opcao& o : opcoes) lidos.declaradas_.push_back(o.nome);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto igual = pareceOpcao(arg) ? arg.find('=') : std::string::npos;
        const Opcao* o = pareceOpcao(arg) ? declarada(opcoes, arg.substr(0, igual)) : nullptr;
        // A two-character argument starting with '-' is looked up whole, so a declared short name
        // of that form matches. It never has an '=' part, because igual stays npos for it.
        if (o == nullptr && arg.size() == 2 && arg[0] == '-') o = declarada(opcoes, arg);
        if (o == nullptr) {
            lidos.posicionais_.push_back(arg);
            continue;
        }
        std::optional<std::string> junto;
        if (igual != std::string::npos) junto = arg.substr(igual + 1);
        // The name is passed as typed, so error messages echo the user's own spelling.
        leOpcao(args, i, *o, arg.substr(0, igual), std::move(junto), lidos.dadas_);
    }
    return lidos;
}

std::string sinopse(const std::vector<Opcao>& opcoes, const std::vector<Posicional>& posicionais) {
    std::vector<std::string> partes;
    for (const Posicional& p : posicionais) {
        std::string parte = texto(p.nome) + (p.repete ? "..." : "");
        partes.push_back(p.opcional ? "[" + parte + "]" : parte);
    }
    for (std::size_t i = 0; i < opcoes.size(); ++i) {
        const Opcao& o = opcoes[i];
        std::string parte = formaOpcao(o);
        // Options of one group are shown as the alternatives they are.
        while (o.grupo != 0 && i + 1 < opcoes.size() && opcoes[i + 1].grupo == o.grupo) {
            parte += " | " + formaOpcao(opcoes[++i]);
        }
        // The whole group is bracketed, or not, by its first member's obrigatoria.
        partes.push_back(o.obrigatoria ? parte : "[" + parte + "]");
    }
    std::string r;
    for (const auto& parte : partes) r += (r.empty() ? "" : " ") + parte;
    return r;
}

std::string listaOpcoes(const std::vector<Opcao>& opcoes) {
    std::size_t largura = 0;
    for (const Opcao& o : opcoes) {
        // The alias adds " (ou " plus the name plus ")", which is the name's length plus 6
        // characters.
        largura = std::max(
            largura, formaOpcao(o).size() + (o.outroNome.empty() ? 0 : o.outroNome.size() + 6));
    }
    std::string r;
    for (const Opcao& o : opcoes) {
        std::string forma = formaOpcao(o);
        if (!o.outroNome.empty()) forma += " (ou " + texto(o.outroNome) + ")";
        r += "  " + forma;
        // Continuation lines start at the help column: 2 leading blanks, then the widest form,
        // then a 2-blank gap.
        const std::string recuo(2 + largura + 2, ' ');
        std::string_view ajuda = o.ajuda;
        for (bool primeira = true; !ajuda.empty(); primeira = false) {
            // find gives npos when there is no newline, and min turns that into the size, so the
            // last line is taken whole.
            const auto fim = std::min(ajuda.find('\n'), ajuda.size());
            // The first help line is padded out to the same column; with largura 20 and a
            // 12-character form, that is 10 blanks, so help starts at column 24 either way.
            r += primeira ? std::string(largura - forma.size() + 2, ' ') : recuo;
            r += texto(ajuda.substr(0, fim)) + '\n';
            ajuda.remove_prefix(std::min(fim + 1, ajuda.size()));
        }
        // An option without help text still ends its own line.
        if (o.ajuda.empty()) r += '\n';
    }
    return r;
}

}  // namespace fiscora::cons
