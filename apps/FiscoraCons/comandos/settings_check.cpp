#include <ostream>

#include "app/verifica_inicio.h"
#include "comando.h"
#include "configuracao_cons.h"
#include "core/arquivos_programa.h"

namespace fiscora::cons {

int comandoSettingsCheck(Contexto& ctx, const std::vector<std::string>& args) {
    if (!args.empty()) throw ErroUso{"não recebe argumentos."};
    const ConfiguracaoLida lida = leConfiguracao(ctx);
    std::string faltando;
    if (!VerificaArquivos(ctx.pasta, lida.config.SEFAZ.SCHEMA, faltando)) {
        ctx.err << mensagemArquivoFaltando(faltando) << '\n';
        return kFalha;
    }
    ctx.out << "Todos os arquivos necessários estão presentes em " << ctx.pasta.string() << ".\n";
    return kSucesso;
}

}  // namespace fiscora::cons
