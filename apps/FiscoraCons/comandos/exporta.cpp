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

// Holds the parsed exporta options. tiposDados records whether --tipos was given, so the default
// type is applied only when it was not. zip and pasta stay empty when their options are absent.
struct ArgumentosExporta {
    Acervo acervo = Acervo::Entrada;
    std::chrono::year_month_day de, ate;
    TiposExportacao tipos;
    bool tiposDados = false;
    fs::path zip, pasta;
};

// The values of --loja, checked by the reader of the command line.
Acervo acervoDe(const std::string& texto) {
    // Any value other than "saida" or "cte", in practice "entrada", maps to the entry store.
    if (texto == "saida") return Acervo::Saida;
    if (texto == "cte") return Acervo::CTe;
    return Acervo::Entrada;
}

std::chrono::year_month_day dataDe(const Argumentos& args, const char* opcao) {
    // The dereference relies on --de and --ate being mandatory options.
    const std::string texto = *args.valor(opcao);
    const auto d = leData(texto);
    if (!d)
        throw ErroUso{std::string(opcao) + " espera uma data dd/mm/aaaa, não \"" + texto + "\"."};
    return *d;
}

void leTipos(const std::string& lista, TiposExportacao& tipos) {
    std::size_t inicio = 0;
    while (inicio <= lista.size()) {
        // find returns npos after the last comma, and the clamp turns that into the end of the
        // string.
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
        // Stepping past the comma makes the start exceed the size after the last piece, which ends
        // the loop.
        inicio = fim + 1;
    }
}

ArgumentosExporta interpreta(const Argumentos& args) {
    ArgumentosExporta a;
    a.acervo = acervoDe(*args.valor("--loja"));
    a.de = dataDe(args, "--de");
    a.ate = dataDe(args, "--ate");
    if (const auto tipos = args.valor("--tipos")) {
        leTipos(*tipos, a.tipos);
        a.tiposDados = true;
    }
    a.tipos.pdf = args.tem("--pdf");
    a.zip = args.valor("--zip").value_or("");
    a.pasta = args.valor("--pasta").value_or("");
    // Only .zip and .7z pass, as the error text says. The check runs before any database work.
    if (!a.zip.empty() && !formatoPelaExtensao(a.zip)) {
        throw ErroUso{
            "--zip: o arquivo deve terminar em .zip ou .7z (nenhuma biblioteca livre "
            "grava RAR)."};
    }
    // The default is CT-e for the CT-e store and NF-e for the other two.
    if (!a.tiposDados) (a.acervo == Acervo::CTe ? a.tipos.cte : a.tipos.nfe) = true;
    return a;
}

// Resolves the destination, selects the documents issued in the period, and exports them either to
// a folder or into one archive. It then marks as exported only those that succeeded, so failed
// documents remain for a later run.
int executa(Contexto& ctx, const Argumentos& args) {
    const ArgumentosExporta a = interpreta(args);
    BancoAberto banco = abreBanco(ctx);
    ModuloDados& dm = *banco.dm;
    Conexao& conexao = *dm.conexao;

    fs::path pasta = a.pasta;
    // A folder is needed only without --zip. The configured default folder must already exist; it
    // is never created here.
    if (a.zip.empty() && pasta.empty()) {
        pasta = dm.config.Exporta.DirExpPadrao;
        if (pasta.empty() || !fs::is_directory(pasta)) {
            ctx.err << "Diretório informado nos parâmetros não existe! Informe --pasta PASTA.\n";
            return kFalha;
        }
    }
    // An empty period fails before any PDF environment is built or any file is written.
    const auto ids = documentosDoPeriodo(conexao, a.acervo, a.de, a.ate);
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
        // The folder export reads only the Exporta section, while the package export receives the
        // whole configuration.
        r = a.zip.empty() ? exportaDocumentos(conexao, dm.config.Exporta, a.acervo, ids, pasta,
                                              a.tipos, geraPdf, &progresso)
                          : exportaEmPacote(conexao, dm.config, a.acervo, ids, a.zip, a.tipos,
                                            geraPdf, &progresso);
    } catch (const ErroExportacao& e) {
        ctx.err << e.what() << '\n';
        return kFalha;
    }
    for (const auto& falha : r.falhas) ctx.err << falha << '\n';
    // The progress line appears only when more than one document was exported.
    if (r.exportados.size() > 1) ctx.err << "Atualizando registros...\n";
    marcaExportados(conexao, a.acervo, r.exportados);
    if (!r.exportados.empty()) {
        if (a.zip.empty()) {
            ctx.out << r.exportados.size()
                    << " arquivo(s) exportado(s) com sucesso!\nLocal: " << pasta.string() << '\n';
        } else {
            ctx.out << "Arquivo compactado gerado com sucesso!\nLocal: " << a.zip.string() << '\n';
        }
    }
    // A partial export returns kFalha even though its successful documents were marked.
    return r.falhas.empty() ? kSucesso : kFalha;
}

}  // namespace

const Comando& comandoExporta() {
    constexpr int kDestino = 1;  // one folder or one archive
    static const Comando c{
        .nome = "exporta",
        .resumo = "exporta os arquivos guardados dos documentos de um período",
        .ajuda =
            "Grava os arquivos dos documentos da loja emitidos no período, nomeados e\n"
            "arquivados em subpastas como a seção Exporta manda (NMXML, EXPESTRU,\n"
            "DirExpEstru), na PASTA (padrão: Exporta/DirExpPadrao) ou num só arquivo\n"
            "compactado .zip ou .7z (RAR não: nenhuma biblioteca livre o grava), e marca\n"
            "os documentos exportados.\n"
            "Termina com 1 quando algum documento não foi exportado.",
        .opcoes = {{.nome = "--loja",
                    .ajuda = "as notas de entrada, as de saída ou os CT-e",
                    .aceitos = {"entrada", "saida", "cte"},
                    .obrigatoria = true},
                   {.nome = "--de",
                    .valor = "DD/MM/AAAA",
                    .ajuda = "o primeiro dia de emissão",
                    .obrigatoria = true},
                   {.nome = "--ate",
                    .valor = "DD/MM/AAAA",
                    .ajuda = "o último dia de emissão",
                    .obrigatoria = true},
                   {.nome = "--tipos",
                    .valor = "LISTA",
                    .ajuda = "separados por vírgula: nfe, cte, cce, canc, todos\n"
                             "(padrão: nfe, ou cte na loja cte, que só exporta CT-e)"},
                   {.nome = "--pdf", .ajuda = "grava também o DANFE ou DACTE de cada NF-e ou CT-e"},
                   {.nome = "--zip",
                    .valor = "ARQUIVO",
                    .ajuda = "um só arquivo compactado, .zip ou .7z",
                    .grupo = kDestino},
                   {.nome = "--pasta",
                    .valor = "PASTA",
                    .ajuda = "a pasta dos arquivos",
                    .grupo = kDestino}},
        .executa = executa,
    };
    return c;
}

}  // namespace fiscora::cons
