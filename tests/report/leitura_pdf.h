#pragma once
// Reading a printout as a person would: its text through pdftotext, its
// pages as images through pdftoppm, the barcode through zbarimg.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/executa_programa.h"
#include "support/pasta_temporaria.h"

namespace fiscora::teste {

inline bool temFerramentasPdf() {
    return executaPrograma({"pdftotext", "-v"}) >= 0 &&
           executaPrograma({"zbarimg", "--version"}) >= 0;
}

// Runs a program with its standard output into `saida`.
inline int executaComSaida(std::vector<std::string> argumentos,
                           const std::filesystem::path& saida) {
    std::vector<char*> argv;
    for (auto& a : argumentos) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, saida.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&acoes, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int erro = posix_spawnp(&pid, argv[0], &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    if (erro != 0) return -1;
    int estado = 0;
    while (waitpid(pid, &estado, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

// The text of every page, in order (pdftotext separates pages by form feeds).
inline std::vector<std::string> paginasTexto(const PastaTemporaria& pasta,
                                             const std::filesystem::path& pdf) {
    const auto txt = pasta / "texto.txt";
    if (executaPrograma({"pdftotext", "-layout", pdf.string(), txt.string()}) != 0) return {};
    std::string tudo = pasta.le("texto.txt");
    std::vector<std::string> paginas;
    std::size_t inicio = 0;
    for (std::size_t fim; (fim = tudo.find('\f', inicio)) != std::string::npos; inicio = fim + 1)
        paginas.push_back(tudo.substr(inicio, fim - inicio));
    return paginas;
}

// One page as a grey image at `dpi`.
inline QImage paginaImagem(const PastaTemporaria& pasta, const std::filesystem::path& pdf,
                           int pagina, int dpi) {
    const auto base = pasta / ("pagina" + std::to_string(pagina));
    executaPrograma({"pdftoppm", "-gray", "-r", std::to_string(dpi), "-f", std::to_string(pagina),
                     "-l", std::to_string(pagina), "-singlefile", "-png", pdf.string(),
                     base.string()});
    return QImage(QString::fromStdString(base.string() + ".png"));
}

// What zbarimg reads as CODE-128 from the top of the first page (where the
// header with the key stands), rendered at 250 dpi.
inline std::string codigoLido(const PastaTemporaria& pasta, const std::filesystem::path& pdf) {
    const auto base = pasta / "topo";
    executaPrograma({"pdftoppm", "-gray", "-r",          "250",  "-f",         "1",          "-l",
                     "1",        "-x",    "0",           "-y",   "0",          "-W",         "3000",
                     "-H",       "900",   "-singlefile", "-png", pdf.string(), base.string()});
    const auto saida = pasta / "zbar.txt";
    executaComSaida(
        {"zbarimg", "-q", "--raw", "-Sdisable", "-Scode128.enable", base.string() + ".png"}, saida);
    std::string lido = pasta.le("zbar.txt");
    while (!lido.empty() && (lido.back() == '\n' || lido.back() == '\r')) lido.pop_back();
    return lido;
}

// Whether anything darker than paper lies within `margem` mm of the edges.
inline bool desenhaForaDasMargens(const QImage& imagem, int dpi, double margem) {
    const int borda = static_cast<int>(margem * dpi / 25.4);
    for (int y = 0; y < imagem.height(); ++y) {
        for (int x = 0; x < imagem.width(); ++x) {
            const bool dentro = x >= borda && x < imagem.width() - borda && y >= borda &&
                                y < imagem.height() - borda;
            if (!dentro && qGray(imagem.pixel(x, y)) < 250) return true;
        }
    }
    return false;
}

inline std::size_t ocorrencias(const std::string& texto, const std::string& trecho) {
    std::size_t n = 0;
    for (auto p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
    return n;
}

inline std::string semEspacos(const std::string& s) {
    std::string r;
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) r.push_back(c);
    return r;
}

// The text as typed: pdftotext gives the typeface's ligatures ("ﬁ") as
// single characters.
inline std::string semLigaduras(std::string s) {
    for (const auto& [ligadura, letras] : {std::pair<std::string, std::string>{"\uFB01", "fi"},
                                           {"\uFB02", "fl"},
                                           {"\uFB00", "ff"}}) {
        for (auto pos = s.find(ligadura); pos != std::string::npos; pos = s.find(ligadura, pos)) {
            s.replace(pos, ligadura.size(), letras);
        }
    }
    return s;
}

inline std::string juntas(const std::vector<std::string>& paginas) {
    std::string r;
    for (const auto& p : paginas) r += p + "\n";
    return r;
}

// Every marker exactly once, in the given order.
inline void esperaUmaVezEmOrdem(const std::string& texto, const std::vector<std::string>& marcas) {
    std::size_t depois = 0;
    for (const auto& m : marcas) {
        ASSERT_EQ(ocorrencias(texto, m), 1U) << m;
        const auto pos = texto.find(m);
        ASSERT_GE(pos, depois) << m << " fora de ordem";
        depois = pos;
    }
}

// "FOLHA n/N" on every page, numbered in order, N the page count.
inline void esperaFolhas(const std::vector<std::string>& paginas) {
    ASSERT_FALSE(paginas.empty());
    for (std::size_t i = 0; i < paginas.size(); ++i) {
        const std::string folha =
            "FOLHA " + std::to_string(i + 1) + "/" + std::to_string(paginas.size());
        EXPECT_EQ(ocorrencias(paginas[i], folha), 1U) << "página " << i + 1;
    }
}

}  // namespace fiscora::teste
