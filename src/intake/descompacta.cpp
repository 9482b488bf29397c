#include "intake/descompacta.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <system_error>
#include <utility>

#include "core/nomes.h"
#include "core/posse_c.h"

namespace fs = std::filesystem;

namespace fiscora {

namespace {

using Leitor = Posse<archive, archive_read_free>;

Leitor abreLeitor(const fs::path& arquivo) {
    Leitor leitor(archive_read_new());
    if (!leitor) return leitor;
    archive_read_support_filter_all(leitor.get());
    archive_read_support_format_zip(leitor.get());
    archive_read_support_format_rar(leitor.get());
    archive_read_support_format_rar5(leitor.get());
    archive_read_support_format_7zip(leitor.get());
    if (archive_read_open_filename(leitor.get(), arquivo.c_str(), 64 * 1024) != ARCHIVE_OK) {
        leitor.reset();
    }
    return leitor;
}

std::string erroDe(archive* a) {
    const char* texto = archive_error_string(a);
    return texto ? texto : "erro de leitura";
}

bool escrevivel(archive_entry* entrada) {
    return archive_entry_filetype(entrada) == AE_IFREG &&
           archive_entry_hardlink(entrada) == nullptr && archive_entry_symlink(entrada) == nullptr;
}

class Extracao {
public:
    Extracao(const fs::path& arquivo, const fs::path& destino, const LimitesDescompactacao& limites)
        : arquivo_(arquivo), destino_(destino), limites_(limites) {}

    ResultadoExtracao executa() {
        std::error_code ec;
        const auto tamanho = fs::file_size(arquivo_, ec);
        if (ec) return recusa("arquivo ilegível");
        tamanhoArquivo_ = tamanho;
        fs::create_directories(destino_, ec);
        if (ec) return recusa("pasta de extração indisponível");
        Leitor leitor = abreLeitor(arquivo_);
        if (!leitor) return recusa("formato não reconhecido");

        archive_entry* entrada = nullptr;
        std::uintmax_t entradas = 0;
        for (;;) {
            const int r = archive_read_next_header(leitor.get(), &entrada);
            if (r == ARCHIVE_EOF) break;
            if (r < ARCHIVE_WARN) return recusa(erroDe(leitor.get()));
            if (++entradas > limites_.maxEntradas) return recusa("entradas demais");
            if (!escrevivel(entrada)) continue;
            const auto nome =
                nomeSeguro(archive_entry_pathname(entrada) ? archive_entry_pathname(entrada) : "");
            if (nome.empty()) continue;
            if (archive_entry_size_is_set(entrada) && archive_entry_size(entrada) >= 0 &&
                static_cast<std::uintmax_t>(archive_entry_size(entrada)) >
                    limites_.maxBytesEntrada) {
                return recusa("entrada grande demais");
            }
            if (auto motivo = gravaEntrada(leitor.get(), alvoDe(nome)); !motivo.empty()) {
                return recusa(motivo);
            }
        }
        ResultadoExtracao resultado;
        resultado.ok = true;
        resultado.arquivos = std::move(escritos_);
        return resultado;
    }

private:
    // Two entries of one archive may flatten to one name (a/x.xml, b/x.xml):
    // the later one takes a numbered name instead of overwriting the first.
    fs::path alvoDe(const std::string& nome) const {
        const fs::path alvo = destino_ / nome;
        if (!escrito(alvo)) return alvo;
        const fs::path original(nome);
        for (unsigned n = 1;; ++n) {
            const fs::path candidato = destino_ / nomeNumerado(original, n);
            std::error_code ec;
            if (!escrito(candidato) && !fs::exists(fs::symlink_status(candidato, ec))) {
                return candidato;
            }
        }
    }

    bool escrito(const fs::path& alvo) const {
        return std::find(escritos_.begin(), escritos_.end(), alvo) != escritos_.end();
    }

    std::string gravaEntrada(archive* leitor, const fs::path& alvo) {
        std::error_code ec;
        // Whatever an earlier run left in the extraction folder goes; a link
        // left there is replaced, never followed.
        fs::remove(alvo, ec);
        std::ofstream saida(alvo, std::ios::binary | std::ios::trunc);
        if (!saida) return "falha de gravação";
        lembra(alvo);
        std::array<char, 64 * 1024> bloco{};
        std::uintmax_t daEntrada = 0;
        for (;;) {
            const la_ssize_t lidos = archive_read_data(leitor, bloco.data(), bloco.size());
            if (lidos == 0) break;
            if (lidos < 0) return erroDe(leitor);
            const auto n = static_cast<std::uintmax_t>(lidos);
            daEntrada += n;
            total_ += n;
            if (daEntrada > limites_.maxBytesEntrada) return "entrada grande demais";
            if (total_ > limites_.maxBytesTotal) return "conteúdo grande demais";
            if (limites_.maxRazao != 0 && total_ > limites_.razaoIsentaAte &&
                total_ / limites_.maxRazao > tamanhoArquivo_) {
                return "taxa de compressão suspeita";
            }
            saida.write(bloco.data(), static_cast<std::streamsize>(lidos));
            if (!saida) return "falha de gravação";
        }
        saida.close();
        return saida ? std::string() : std::string("falha de gravação");
    }

    void lembra(const fs::path& alvo) {
        if (!escrito(alvo)) escritos_.push_back(alvo);
    }

    ResultadoExtracao recusa(std::string motivo) {
        std::error_code ec;
        for (const auto& p : escritos_) fs::remove(p, ec);
        ResultadoExtracao resultado;
        resultado.motivo = std::move(motivo);
        return resultado;
    }

    const fs::path& arquivo_;
    const fs::path& destino_;
    const LimitesDescompactacao& limites_;
    std::uintmax_t tamanhoArquivo_ = 0;
    std::uintmax_t total_ = 0;
    std::vector<fs::path> escritos_;
};

bool extensaoEntre(const fs::path& p, std::initializer_list<const char*> extensoes) {
    const auto ext = maiusculas(p.extension().string());
    for (const char* e : extensoes) {
        if (ext == e) return true;
    }
    return false;
}

bool mesmosBytes(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const auto tamanho = fs::file_size(a, ec);
    if (ec || fs::file_size(b, ec) != tamanho || ec) return false;
    std::ifstream fa(a, std::ios::binary);
    std::ifstream fb(b, std::ios::binary);
    std::array<char, 64 * 1024> ba{};
    std::array<char, 64 * 1024> bb{};
    while (fa && fb) {
        fa.read(ba.data(), ba.size());
        fb.read(bb.data(), bb.size());
        if (fa.gcount() != fb.gcount() ||
            !std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin())) {
            return false;
        }
    }
    return fa.eof() && fb.eof();
}

// The entries of an archive that share a name apart from the extension (a
// note's XML and its PDF) move into the root under one name, so that the
// PDF keeps following its XML.
struct GrupoExtraido {
    std::string tronco;               // the name without extension, as written
    std::vector<fs::path> arquivos;   // in the extraction folder
    std::set<std::string> extensoes;  // upper-cased; one file per extension
};

std::vector<GrupoExtraido> agrupa(const std::vector<fs::path>& arquivos) {
    std::vector<GrupoExtraido> grupos;
    for (const auto& arquivo : arquivos) {
        const std::string tronco = arquivo.stem().string();
        const std::string extensao = maiusculas(arquivo.extension().string());
        auto grupo = std::find_if(grupos.begin(), grupos.end(), [&](const GrupoExtraido& g) {
            return mesmoNome(g.tronco, tronco) && g.extensoes.count(extensao) == 0;
        });
        if (grupo == grupos.end()) {
            grupos.push_back(GrupoExtraido{tronco, {}, {}});
            grupo = std::prev(grupos.end());
        }
        grupo->arquivos.push_back(arquivo);
        grupo->extensoes.insert(extensao);
    }
    return grupos;
}

// The files of a folder by upper-cased name: the folders these settings were
// written for ignored case, and a note's file must not hide behind another
// that differs from it only in case.
std::map<std::string, fs::path> nomesDaPasta(const fs::path& pasta) {
    std::map<std::string, fs::path> nomes;
    std::error_code ec;
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        nomes.emplace(maiusculas(it->path().filename().string()), it->path());
    }
    return nomes;
}

// Copies one group into the root without overwriting anything: under its
// own name when that is free, else under the first numbered name ("x (1)")
// free for every file of the group. A name already holding the same bytes
// counts as done, so that an archive left in place and unpacked on every run
// adds no copies. Returns whether every file of the group is in the root.
bool copiaGrupo(const GrupoExtraido& grupo, const fs::path& pastaRaiz,
                std::map<std::string, fs::path>& existentes) {
    for (unsigned n = 0;; ++n) {
        std::vector<std::pair<fs::path, fs::path>> copias;  // extracted -> root
        bool cabe = true;
        for (const auto& arquivo : grupo.arquivos) {
            const std::string nome =
                n == 0 ? arquivo.filename().string() : nomeNumerado(arquivo.filename(), n);
            const auto existente = existentes.find(maiusculas(nome));
            if (existente == existentes.end()) {
                copias.emplace_back(arquivo, pastaRaiz / nome);
            } else if (!mesmosBytes(existente->second, arquivo)) {
                cabe = false;
                break;
            }
        }
        if (!cabe) continue;
        bool todos = true;
        for (const auto& [origem, destino] : copias) {
            std::error_code ec;
            // Never over a file: one that appeared meanwhile is left alone.
            if (fs::copy_file(origem, destino, fs::copy_options::none, ec) && !ec) {
                existentes.emplace(maiusculas(destino.filename().string()), destino);
            } else {
                todos = false;
            }
        }
        return todos;
    }
}

}  // namespace

std::string nomeSeguro(const std::string& nomeEntrada) {
    const auto corte = nomeEntrada.find_last_of("/\\");
    std::string nome = corte == std::string::npos ? nomeEntrada : nomeEntrada.substr(corte + 1);
    if (nome.empty() || nome == "." || nome == "..") return {};
    for (const char c : nome) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return {};
    }
    return nome;
}

ResultadoExtracao extraiArquivo(const fs::path& arquivo, const fs::path& destino,
                                const LimitesDescompactacao& limites) {
    return Extracao(arquivo, destino, limites).executa();
}

ResultadoExtracao descompactaArquivo(const Configuracao& config, Journal& journal,
                                     const fs::path& arquivo, const fs::path& pastaRaiz,
                                     const LimitesDescompactacao& limites) {
    const auto nome = arquivo.filename().string();
    const auto& dirTemp = config.Processamento.DirTemp;
    ResultadoExtracao extracao;
    if (dirTemp.empty()) {
        extracao.motivo = "pasta temporária (DirTemp) não configurada";
    } else {
        extracao = extraiArquivo(arquivo, fs::path(dirTemp) / "zip", limites);
    }
    if (!extracao.ok) {
        journal.adiciona("ERRO NA DESCOMPACTAÇÃO - " + nome);
        return extracao;
    }

    std::vector<fs::path> documentos;
    for (const auto& extraido : extracao.arquivos) {
        if (extensaoEntre(extraido, {".XML", ".PDF"})) documentos.push_back(extraido);
    }
    auto existentes = nomesDaPasta(pastaRaiz);
    bool todosCopiados = true;
    for (const auto& grupo : agrupa(documentos)) {
        todosCopiados = copiaGrupo(grupo, pastaRaiz, existentes) && todosCopiados;
    }
    std::error_code ec;
    for (const auto& extraido : extracao.arquivos) fs::remove(extraido, ec);
    // An archive whose documents did not all reach the root stays, to be
    // unpacked again by the next run.
    if (!config.Processamento.DirMove.empty() && todosCopiados) fs::remove(arquivo, ec);
    journal.adiciona("DESCOMPACTADO - " + nome);
    return extracao;
}

}  // namespace fiscora
