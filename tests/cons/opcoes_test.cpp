// The reader of FiscoraCons command lines against a command's declared
// options and arguments: what it accepts, and what it tells for a wrong call.

#include "opcoes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace fiscora::cons {
namespace {

// One declaration with every kind of option and argument.
const std::vector<Opcao> kOpcoes = {
    {.nome = "--loja", .aceitos = {"entrada", "saida", "cte"}, .obrigatoria = true},
    {.nome = "--cnpj", .valor = "CNPJ"},
    {.nome = "--para", .valor = "ENDERECO", .repete = true},
    {.nome = "--pdf"},
    {.nome = "--de", .valor = "DD/MM/AAAA", .outroNome = "--from"},
    {.nome = "--zip", .valor = "ARQUIVO", .grupo = 1},
    {.nome = "--pasta", .valor = "PASTA", .grupo = 1},
};
// CODIGO is required and CHAVE is optional, so one or two bare words are accepted. The refusal
// cases show the limits: with none the reader answers "faltam argumentos: CODIGO.", and a third
// word gives "argumento inesperado: 3".
const std::vector<Posicional> kPosicionais = {{"CODIGO"}, {.nome = "CHAVE", .opcional = true}};

// One accepted call: args is the command line, posicionais the bare words expected in order, and
// valores the values expected for each option that was given.
struct Aceita {
    const char* caso;
    std::vector<std::string> args;
    std::vector<std::string> posicionais;
    // Keyed by the declared main name even when the line used the other name, as --from lands
    // under --de. A switch that is given is expected as one empty string.
    std::map<std::string, std::vector<std::string>> valores;  // the options given
};

TEST(LinhaDeComando, AcceptsWhatTheDeclarationAllowsWhereverTheOptionsStand) {
    const Aceita casos[] = {
        {"value after the option", {"--loja", "cte", "1"}, {"1"}, {{"--loja", {"cte"}}}},
        {"value joined by =", {"1", "--loja=saida", "44"}, {"1", "44"}, {{"--loja", {"saida"}}}},
        {"repeatable option keeps each value in order",
         {"--para", "a@x", "1", "--loja", "entrada", "--para", "b@x"},
         {"1"},
         {{"--loja", {"entrada"}}, {"--para", {"a@x", "b@x"}}}},
        {"switch", {"--pdf", "--loja", "cte", "1"}, {"1"}, {{"--loja", {"cte"}}, {"--pdf", {""}}}},
        {"older name of an option",
         {"--loja", "cte", "--from", "01/02/2026", "1"},
         {"1"},
         {{"--loja", {"cte"}}, {"--de", {"01/02/2026"}}}},
        {"one option of a group",
         {"--loja", "cte", "--zip", "a.zip", "1"},
         {"1"},
         {{"--loja", {"cte"}}, {"--zip", {"a.zip"}}}},
        {"single dash is an argument", {"--loja", "cte", "-"}, {"-"}, {{"--loja", {"cte"}}}},
    };
    // Every declared option is checked, not only those in valores, so an option the reader records
    // where the case expects none also fails.
    for (const Aceita& c : casos) {
        SCOPED_TRACE(c.caso);
        const Argumentos lidos = leArgumentos(c.args, kOpcoes, kPosicionais);
        EXPECT_EQ(lidos.posicionais(), c.posicionais);
        for (const Opcao& o : kOpcoes) {
            // An option absent from the map must read back as no values, and tem must be false for
            // it. tem is expected to be true exactly when the option has at least one value.
            const auto esperado = c.valores.find(std::string(o.nome));
            const std::vector<std::string> valores =
                esperado == c.valores.end() ? std::vector<std::string>{} : esperado->second;
            EXPECT_EQ(lidos.valores(o.nome), valores) << o.nome;
            EXPECT_EQ(lidos.tem(o.nome), !valores.empty()) << o.nome;
        }
    }
}

// One refused call and the exact text its ErroUso must carry; the whole message is compared, so
// any change of wording or punctuation in the reader must be made here too.
struct Recusa {
    const char* caso;
    std::vector<std::string> args;
    std::string mensagem;
};

TEST(LinhaDeComando, RefusesAWrongCallSayingWhatIsWrong) {
    // Two message forms list the fixed set differently. A missing value lists the accepted values
    // joined by "|" in declaration order. A value outside the set lists them with ", " and " ou ".
    // The "--cnpj --pdf" case shows that a following option is not taken as the value.
    const Recusa casos[] = {
        {"unknown option",
         {"--loja", "cte", "1", "--inventada"},
         "opção desconhecida: --inventada"},
        {"missing value at the end",
         {"--loja", "cte", "1", "--cnpj"},
         "a opção --cnpj precisa de um valor: --cnpj CNPJ."},
        {"missing value before another option",
         {"--loja", "cte", "1", "--cnpj", "--pdf"},
         "a opção --cnpj precisa de um valor: --cnpj CNPJ."},
        {"value outside the fixed set",
         {"--loja", "outra", "1"},
         "--loja espera entrada, saida ou cte, não \"outra\"."},
        {"fixed-set option without its value",
         {"1", "--loja"},
         "a opção --loja precisa de um valor: --loja entrada|saida|cte."},
        {"option repeated that may not repeat",
         {"--loja", "cte", "1", "--cnpj", "1", "--cnpj", "2"},
         "a opção --cnpj só pode ser dada uma vez."},
        {"switch given a value",
         {"--loja", "cte", "1", "--pdf=sim"},
         "a opção --pdf não recebe valor."},
        {"two options of one group",
         {"--loja", "cte", "1", "--zip", "a.zip", "--pasta", "p"},
         "use --zip ou --pasta, não os dois."},
        {"required option missing", {"1"}, "informe --loja entrada|saida|cte."},
        {"too few arguments", {"--loja", "cte"}, "faltam argumentos: CODIGO."},
        {"too many arguments", {"--loja", "cte", "1", "2", "3"}, "argumento inesperado: 3"},
    };
    // A case that returns normally is reported as "accepted". Only ErroUso is caught, so any other
    // exception fails the test instead.
    for (const Recusa& c : casos) {
        SCOPED_TRACE(c.caso);
        try {
            leArgumentos(c.args, kOpcoes, kPosicionais);
            ADD_FAILURE() << "accepted";
        } catch (const ErroUso& e) {
            EXPECT_EQ(e.mensagem, c.mensagem);
        }
    }
}

// separaOpcoes takes out only the program's own options, wherever they stand: --dir with its
// value, and -h as the other name of --help. Every other word, including a command's options such
// as --cnpj and its value, stays a positional in its original order.
TEST(LinhaDeComando, TheProgramsOwnOptionsAreTakenOutWhereverTheyStand) {
    const std::vector<Opcao> doPrograma = {{.nome = "--dir", .valor = "PASTA"},
                                           {.nome = "--help", .outroNome = "-h"}};
    const Argumentos lidos =
        separaOpcoes({"consulta", "--dir", "/inst", "--cnpj", "1", "-h", "CHAVE"}, doPrograma);
    EXPECT_EQ(lidos.posicionais(), (std::vector<std::string>{"consulta", "--cnpj", "1", "CHAVE"}));
    EXPECT_EQ(lidos.valor("--dir"), "/inst");
    EXPECT_TRUE(lidos.tem("--help"));
}

}  // namespace
}  // namespace fiscora::cons
