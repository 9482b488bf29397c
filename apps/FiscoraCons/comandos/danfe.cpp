#include "report/danfe.h"

#include <filesystem>
#include <ostream>

#include "app/impressao_documentos.h"
#include "banco_cons.h"
#include "comando.h"
#include "fiscal/nfe.h"
#include "report/ambiente_grafico.h"
#include "report/grava_pdf.h"

namespace fiscora::cons {
namespace {

namespace fs = std::filesystem;

struct ArgumentosImpressao {
    std::vector<std::string> chaves;
    fs::path xml, saida, pasta;
};

ArgumentosImpressao interpreta(const std::vector<std::string>& args) {
    ArgumentosImpressao a;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto valor = [&]() -> std::string {
            if (i + 1 >= args.size()) throw ErroUso{arg + " pede um valor."};
            return args[++i];
        };
        if (arg == "--xml")
            a.xml = valor();
        else if (arg == "--saida")
            a.saida = valor();
        else if (arg == "--pasta")
            a.pasta = valor();
        else if (arg.starts_with("--"))
            throw ErroUso{"opção desconhecida: " + arg};
        else
            a.chaves.push_back(arg);
    }
    if (!a.xml.empty()) {
        if (a.saida.empty() || !a.chaves.empty() || !a.pasta.empty())
            throw ErroUso{"--xml pede --saida e nada mais."};
    } else if (a.chaves.empty() || a.pasta.empty()) {
        throw ErroUso{"informe --xml ARQUIVO --saida ARQUIVO.pdf, ou chaves e --pasta PASTA."};
    }
    return a;
}

int danfeDoArquivo(Contexto& ctx, const ArgumentosImpressao& a) {
    const ArquivoXml arquivo = abreArquivoXml(a.xml);
    const auto notas = leNFe(arquivo.documento);
    if (notas.empty()) {
        ctx.err << a.xml.string() << ": não é uma NF-e.\n";
        return kFalha;
    }
    relatorio::OpcoesDanfe opcoes;
    opcoes.logo = logoPadrao((ctx.pasta / "").string());
    opcoes.cancelada = nfeCanceladaNoArquivo(arquivo.documento);
    relatorio::gravaDanfePdf(notas.front(), opcoes, a.saida);
    ctx.out << a.saida.string() << '\n';
    return kSucesso;
}

}  // namespace

int comandoDanfe(Contexto& ctx, const std::vector<std::string>& args) {
    const ArgumentosImpressao a = interpreta(args);
    relatorio::AmbienteGrafico ambiente;
    if (!a.xml.empty()) return danfeDoArquivo(ctx, a);

    BancoAberto banco = abreBanco(ctx);
    fs::create_directories(a.pasta);
    bool todas = true;
    for (const std::string& chave : a.chaves) {
        try {
            const auto nota = notaGuardadaPorChave(*banco.dm->conexao, chave);
            if (!nota) {
                ctx.err << chave << ": nota não encontrada.\n";
                todas = false;
                continue;
            }
            const fs::path logo = logoDanfe(banco.dm->config, banco.dm->FilePath, nota->saida);
            const std::string pdf = pdfDanfe(*nota, logo);
            const fs::path destino = a.pasta / (chave + ".pdf");
            relatorio::gravaArquivo(QByteArray(pdf.data(), static_cast<qsizetype>(pdf.size())),
                                    destino);
            ctx.out << destino.string() << '\n';
        } catch (const std::exception& e) {
            ctx.err << chave << ": " << e.what() << '\n';
            todas = false;
        }
    }
    return todas ? kSucesso : kFalha;
}

}  // namespace fiscora::cons
