#include <ostream>

#include "comando.h"
#include "intake/oferta_importadores.h"
#include "intake_cons.h"

namespace fiscora::cons {

int comandoImport(Contexto& ctx, const std::vector<std::string>& args) {
    if (args.empty()) throw ErroUso{"informe um ou mais arquivos."};
    IntakeCons intake(ctx);
    Contagem contagem;
    const Oferta oferta = intake.oferta(contagem);
    for (const auto& nome : args) {
        const auto arquivo = std::filesystem::absolute(nome);
        try {
            const ResultadoOferta r = oferta(arquivo);
            const char* situacao = r.importado   ? "PROCESSADO  "
                                   : r.jaExistia ? "JA EXISTENTE"
                                                 : "IGNORADO    ";
            ctx.out << situacao << " - " << rotuloTipo(r.tipo) << " : [ " << arquivo.string()
                    << " ]\n";
        } catch (const std::exception& e) {
            ctx.out << "ERRO         - " << rotuloTipo(TipoDocumento::Arquivo) << " : [ "
                    << arquivo.string() << " ] " << e.what() << '\n';
        }
    }
    ctx.out << contagem.resumo() << '\n';
    const bool todos = contagem.naoReconhecidos == 0 && contagem.falhas == 0;
    return todos ? kSucesso : kFalha;
}

}  // namespace fiscora::cons
