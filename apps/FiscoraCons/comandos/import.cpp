// FiscoraCons importa: single files offered to the importers, left where
// they are.

#include <ostream>

#include "comando.h"
#include "intake/oferta_importadores.h"
#include "intake_cons.h"

namespace fiscora::cons {
namespace {

// Offers each named file, made absolute, to the importers and prints one status line per file. An
// exception on one file prints an ERRO line and moves on to the next. The summary and the exit
// code read contagem, which is handed to intake.oferta.
int executa(Contexto& ctx, const Argumentos& args) {
    IntakeCons intake(ctx);
    Contagem contagem;
    const Oferta oferta = intake.oferta(contagem);
    for (const auto& nome : args.posicionais()) {
        const auto arquivo = std::filesystem::absolute(nome);
        try {
            const ResultadoOferta r = oferta(arquivo);
            // Imported takes precedence over already existing. Any other result is reported as
            // ignored.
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

}  // namespace

const Comando& comandoImporta() {
    static const Comando c{
        .nome = "importa",
        .nomeIngles = "import",
        .resumo = "oferece arquivos XML aos importadores",
        .ajuda =
            "Cada arquivo é oferecido aos importadores na ordem fixa (NF-e, CT-e,\n"
            "cancelamentos, CC-e); os arquivos ficam onde estão. Termina com 1 quando\n"
            "algum arquivo não foi reconhecido ou falhou.",
        .posicionais = {{.nome = "ARQUIVO", .repete = true}},
        .executa = executa,
    };
    return c;
}

}  // namespace fiscora::cons
