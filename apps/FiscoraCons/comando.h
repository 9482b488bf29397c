#pragma once
// One subcommand of FiscoraCons. Each lives in its own file under comandos/
// with its declaration (name, options, arguments, help) beside its code;
// comandos.cpp lists them in the order of the help.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "opcoes.h"

namespace fiscora::cons {

struct Contexto {
    std::filesystem::path pasta;     // the installation folder (--dir)
    std::filesystem::path programa;  // the folder of this program, and of the schemas it came with
    std::string linhaDeComando;      // for the run modes
    std::ostream& out;
    std::ostream& err;
    std::string comando = {};  // the command's words as typed, for its messages
};

struct Comando {
    std::string_view nome;             // words as typed, e.g. "configuracao obtem"
    std::string_view nomeIngles = {};  // the older English name, still accepted ("settings get")
    std::string_view resumo = {};      // one line for the list
    std::string_view ajuda = {};       // the rest of --help
    std::vector<Opcao> opcoes = {};
    std::vector<Posicional> posicionais = {};
    // The usage line, only where options and arguments form alternatives
    // that the declarations above do not say; otherwise it is generated.
    std::string_view forma = {};
    int (*executa)(Contexto& ctx, const Argumentos& args) = nullptr;
};

const std::vector<const Comando*>& comandos();

// The options of the program itself (--dir, --help), given anywhere.
const std::vector<Opcao>& opcoesDoPrograma();

// The command named by the first words of `args`, by its name or its
// English one (the longest that matches); `usadas` says how many words.
const Comando* achaComando(const std::vector<std::string>& args, std::size_t& usadas);

const Comando& comandoVersao();
const Comando& comandoInicia();
const Comando& comandoConfiguracaoObtem();
const Comando& comandoConfiguracaoDefine();
const Comando& comandoConfiguracaoGrava();
const Comando& comandoConfiguracaoVerifica();
const Comando& comandoBancoAtualiza();
const Comando& comandoBancoInfo();
const Comando& comandoRegistroLista();
const Comando& comandoRegistroLimpa();
const Comando& comandoProcessa();
const Comando& comandoImporta();
const Comando& comandoConsulta();
const Comando& comandoCertificados();
const Comando& comandoDistribuicao();
const Comando& comandoManifesta();
const Comando& comandoCiclo();
const Comando& comandoDanfe();
const Comando& comandoDacte();
const Comando& comandoEmailReceber();
const Comando& comandoEmailEnviar();
const Comando& comandoExporta();
const Comando& comandoBackup();

// Exit statuses.
inline constexpr int kSucesso = 0;
inline constexpr int kFalha = 1;
inline constexpr int kUsoErrado = 2;

}  // namespace fiscora::cons
