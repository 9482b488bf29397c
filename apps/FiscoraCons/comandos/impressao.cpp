// The arguments and the folder writing shared by the danfe and dacte commands.

#include "impressao.h"

#include <ostream>

#include "report/grava_pdf.h"

namespace fiscora::cons {

namespace fs = std::filesystem;

const std::vector<Opcao> kOpcoesImpressao = {
    {.nome = "--xml", .valor = "ARQUIVO", .ajuda = "o arquivo XML a desenhar, sem banco de dados"},
    {.nome = "--saida", .valor = "ARQUIVO.pdf", .ajuda = "o PDF desenhado do --xml"},
    {.nome = "--pasta", .valor = "PASTA", .ajuda = "a pasta dos PDF das chaves (PASTA/CHAVE.pdf)"},
};
const std::vector<Posicional> kPosicionaisImpressao = {
    {.nome = "CHAVE", .opcional = true, .repete = true}};

// Accepts two forms. --xml needs --saida and rejects keys and --pasta; without --xml, both keys
// and --pasta are required.
ArgumentosImpressao interpretaImpressao(const Argumentos& args) {
    ArgumentosImpressao a;
    a.xml = args.valor("--xml").value_or("");
    a.saida = args.valor("--saida").value_or("");
    a.pasta = args.valor("--pasta").value_or("");
    a.chaves = args.posicionais();
    if (!a.xml.empty()) {
        if (a.saida.empty() || !a.chaves.empty() || !a.pasta.empty())
            throw ErroUso{"--xml pede --saida e nada mais."};
    } else if (a.chaves.empty() || a.pasta.empty()) {
        throw ErroUso{"informe --xml ARQUIVO --saida ARQUIVO.pdf, ou chaves e --pasta PASTA."};
    }
    return a;
}

// Opens the database once and creates the folder, with its parents, before the loop. A missing key
// or a thrown error is reported on stderr and sets the failure result, while the remaining keys
// continue.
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
            // The key becomes the file name, so key K is written to PASTA/K.pdf.
            const fs::path destino = a.pasta / (chave + ".pdf");
            // The PDF bytes are copied into a QByteArray, with the size cast to Qt's qsizetype.
            relatorio::gravaArquivo(QByteArray(pdf->data(), static_cast<qsizetype>(pdf->size())),
                                    destino);
            // Only keys whose PDF was written appear on stdout, one path per line.
            ctx.out << destino.string() << '\n';
        } catch (const std::exception& e) {
            ctx.err << chave << ": " << e.what() << '\n';
            todas = false;
        }
    }
    return todas ? kSucesso : kFalha;
}

}  // namespace fiscora::cons
