// FiscoraCons configuracao verifica: the start-up check of the files the
// program needs.

#include <ostream>

#include "app/verifica_inicio.h"
#include "comando.h"
#include "configuracao_cons.h"
#include "core/arquivos_programa.h"

namespace fiscora::cons {
namespace {

// Reading the settings first makes a missing kvoDEdA.ini an error thrown by leConfiguracao, before
// any file is checked. The SEFAZ SCHEMA setting is handed to the check.
int executa(Contexto& ctx, const Argumentos&) {
    const ConfiguracaoLida lida = leConfiguracao(ctx);
    std::string faltando;
    // On failure, faltando holds the missing item to report (the last one, per the help text); the
    // message goes to stderr with kFalha.
    if (!verificaArquivos(ctx.pasta, lida.config.SEFAZ.SCHEMA, faltando)) {
        ctx.err << mensagemArquivoFaltando(faltando) << '\n';
        return kFalha;
    }
    ctx.out << "Todos os arquivos necessários estão presentes em " << ctx.pasta.string() << ".\n";
    return kSucesso;
}

}  // namespace

const Comando& comandoConfiguracaoVerifica() {
    static const Comando c{
        .nome = "configuracao verifica",
        .nomeIngles = "settings check",
        .resumo = "verifica os arquivos que o programa exige",
        .ajuda =
            "Faz a verificação de arquivos da partida. Quando falta algum, mostra a mensagem\n"
            "com o último item faltante e termina com status 1.",
        .executa = executa,
    };
    return c;
}

}  // namespace fiscora::cons
