// exporta: the stored documents of one store issued in a period, written to
// a folder or packed into one archive, and marked exported.

#include <optional>
#include <ostream>

#include "app/pdf_exportacao.h"
#include "banco_cons.h"
#include "comando.h"
#include "core/datas.h"
#include "output/exporta_pacote.h"
#include "output/selecao_periodo.h"
#include "report/ambiente_grafico.h"

namespace fiscora::cons {
namespace {

namespace fs = std::filesystem;

struct ArgumentosExporta {
    std::optional<Acervo> acervo;
    std::optional<std::chrono::year_month_day> de, ate;
    TiposExportacao tipos;
    bool tiposDados = false;
    fs::path zip, pasta;
};

Acervo acervoDe(const std::string& texto) {
    if (texto == "entrada") return Acervo::Entrada;
    if (texto == "saida") return Acervo::Saida;
    if (texto == "cte") return Acervo::CTe;
    throw ErroUso{"--loja espera entrada, saida ou cte, não \"" + texto + "\"."};
}

void leTipos(const std::string& lista, TiposExportacao& tipos) {
    std::size_t inicio = 0;
    while (inicio <= lista.size()) {
        const auto fim = std::min(lista.find(',', inicio), lista.size());
        const std::string tipo = lista.substr(inicio, fim - inicio);
        if (tipo == "nfe")
            tipos.nfe = true;
        else if (tipo == "cte")
            tipos.cte = true;
        else if (tipo == "cce")
            tipos.cartaCorrecao = true;
        else if (tipo == "canc")
            tipos.cancelamento = true;
        else if (tipo == "todos")
            tipos.nfe = tipos.cte = tipos.cartaCorrecao = tipos.cancelamento = true;
        else
            throw ErroUso{"--tipos: tipo desconhecido \"" + tipo +
                          "\" (nfe, cte, cce, canc, todos)."};
        inicio = fim + 1;
    }
}

ArgumentosExporta interpreta(const std::vector<std::string>& args) {
    ArgumentosExporta a;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto valor = [&]() -> std::string {
            if (i + 1 >= args.size()) throw ErroUso{arg + " pede um valor."};
            return args[++i];
        };
        auto data = [&]() {
            const std::string texto = valor();
            const auto d = leData(texto);
            if (!d) throw ErroUso{arg + " espera uma data dd/mm/aaaa, não \"" + texto + "\"."};
            return *d;
        };
        if (arg == "--loja")
            a.acervo = acervoDe(valor());
        else if (arg == "--de")
            a.de = data();
        else if (arg == "--ate")
            a.ate = data();
        else if (arg == "--tipos") {
            leTipos(valor(), a.tipos);
            a.tiposDados = true;
        } else if (arg == "--pdf")
            a.tipos.pdf = true;
        else if (arg == "--zip")
            a.zip = valor();
        else if (arg == "--pasta")
            a.pasta = valor();
        else
            throw ErroUso{"argumento inesperado \"" + arg + "\"."};
    }
    if (!a.acervo) throw ErroUso{"informe a loja com --loja entrada|saida|cte."};
    if (!a.de || !a.ate) throw ErroUso{"informe o período com --de e --ate."};
    if (!a.zip.empty() && !a.pasta.empty()) throw ErroUso{"use --zip ou --pasta, não os dois."};
    if (!a.zip.empty() && !formatoPelaExtensao(a.zip)) {
        throw ErroUso{
            "--zip: o arquivo deve terminar em .zip ou .7z (nenhuma biblioteca livre "
            "grava RAR)."};
    }
    if (!a.tiposDados) (*a.acervo == Acervo::CTe ? a.tipos.cte : a.tipos.nfe) = true;
    return a;
}

}  // namespace

int comandoExporta(Contexto& ctx, const std::vector<std::string>& args) {
    const ArgumentosExporta a = interpreta(args);
    BancoAberto banco = abreBanco(ctx);
    TdmDEdA& dm = *banco.dm;
    Conexao& conexao = *dm.conexao;

    fs::path pasta = a.pasta;
    if (a.zip.empty() && pasta.empty()) {
        pasta = dm.config.Exporta.DirExpPadrao;
        if (pasta.empty() || !fs::is_directory(pasta)) {
            ctx.err << "Diretório informado nos parâmetros não existe! Informe --pasta PASTA.\n";
            return kFalha;
        }
    }
    const auto ids = documentosDoPeriodo(conexao, *a.acervo, *a.de, *a.ate);
    if (ids.empty()) {
        ctx.err << "Nenhum registro selecionado.\n";
        return kFalha;
    }

    std::optional<relatorio::AmbienteGrafico> ambiente;
    GeradorPdf geraPdf;
    if (a.tipos.pdf) {
        ambiente.emplace();
        geraPdf = geradorPdfRelatorio(dm.config, (ctx.pasta / "").string());
    }
    const bool mostra = true;
    ProgressoConsole progresso(ctx.err, mostra, 500);
    ResultadoExportacao r;
    try {
        r = a.zip.empty() ? exportaDocumentos(conexao, dm.config.Exporta, *a.acervo, ids, pasta,
                                              a.tipos, geraPdf, &progresso)
                          : exportaEmPacote(conexao, dm.config, *a.acervo, ids, a.zip, a.tipos,
                                            geraPdf, &progresso);
    } catch (const ErroExportacao& e) {
        ctx.err << e.what() << '\n';
        return kFalha;
    }
    for (const auto& falha : r.falhas) ctx.err << falha << '\n';
    if (r.exportados.size() > 1) ctx.err << "Atualizando registros...\n";
    marcaExportados(conexao, *a.acervo, r.exportados);
    if (!r.exportados.empty()) {
        if (a.zip.empty()) {
            ctx.out << r.exportados.size()
                    << " arquivo(s) exportado(s) com sucesso!\nLocal: " << pasta.string() << '\n';
        } else {
            ctx.out << "Arquivo compactado gerado com sucesso!\nLocal: " << a.zip.string() << '\n';
        }
    }
    return r.falhas.empty() ? kSucesso : kFalha;
}

}  // namespace fiscora::cons
