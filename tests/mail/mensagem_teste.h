#pragma once
// Mail messages as suppliers' mailers write them, built by hand so that a
// test shows exactly which bytes the harvest was given.

#include <string>
#include <string_view>
#include <vector>

namespace fiscora::teste {

inline std::string base64(std::string_view dados) {
    static const char* tabela = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string saida;
    std::size_t linha = 0;
    for (std::size_t i = 0; i < dados.size(); i += 3) {
        const unsigned a = static_cast<unsigned char>(dados[i]);
        const unsigned b = i + 1 < dados.size() ? static_cast<unsigned char>(dados[i + 1]) : 0;
        const unsigned c = i + 2 < dados.size() ? static_cast<unsigned char>(dados[i + 2]) : 0;
        saida += tabela[a >> 2];
        saida += tabela[((a & 3) << 4) | (b >> 4)];
        saida += i + 1 < dados.size() ? tabela[((b & 15) << 2) | (c >> 6)] : '=';
        saida += i + 2 < dados.size() ? tabela[c & 63] : '=';
        if ((linha += 4) >= 76) {
            saida += "\r\n";
            linha = 0;
        }
    }
    return saida;
}

struct AnexoTeste {
    std::string cabecalhos;  // the part's own header lines, each ending in \r\n
    std::string conteudo;    // already in the part's transfer encoding
};

// An attachment part with a plain file name, base64 encoded.
inline AnexoTeste anexo(const std::string& nome, std::string_view bytes,
                        const std::string& tipo = "application/xml") {
    return {"Content-Type: " + tipo + "; name=\"" + nome +
                "\"\r\nContent-Transfer-Encoding: base64\r\n"
                "Content-Disposition: attachment; filename=\"" +
                nome + "\"\r\n",
            base64(bytes)};
}

inline std::string mensagem(const std::string& assunto, const std::vector<AnexoTeste>& partes,
                            const std::string& data = "Mon, 02 Dec 2024 10:20:30 -0300",
                            const std::string& texto = "Segue o XML.") {
    std::string m =
        "From: Fornecedor <nfe@fornecedor.com.br>\r\n"
        "To: compras@empresa.com.br\r\n"
        "Subject: " +
        assunto +
        "\r\n"
        "Date: " +
        data +
        "\r\n"
        "MIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"LIMITE\"\r\n\r\n"
        "--LIMITE\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
        texto + "\r\n";
    for (const auto& p : partes) m += "--LIMITE\r\n" + p.cabecalhos + "\r\n" + p.conteudo + "\r\n";
    return m + "--LIMITE--\r\n";
}

}  // namespace fiscora::teste
