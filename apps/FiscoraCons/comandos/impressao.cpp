// The arguments and the folder writing shared by the danfe and dacte commands.

#include "impressao.h"

#include <ostream>

#include "report/grava_pdf.h"

namespace fiscora::cons {

namespace fs = std::filesystem;

ArgumentosImpressao interpretaImpressao(const std::vector<std::string>& args) {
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

int gravaPdfsGuardados(Contexto& ctx, const ArgumentosImpressao& a, const char* naoEncontrado,
                       const PdfGuardado& pdfGuardado) {
    BancoAberto banco = abreBanco(ctx);
    fs::create_directories(a.pasta);
    bool todas = true;
    for (const std::string& chave : a.chaves) {
        try {
            const auto pdf = pdfGuardado(banco, chave);
            if (!pdf) {
                ctx.err << chave << ": " << naoEncontrado << '\n';
                todas = false;
                continue;
            }
            const fs::path destino = a.pasta / (chave + ".pdf");
            relatorio::gravaArquivo(QByteArray(pdf->data(), static_cast<qsizetype>(pdf->size())),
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
