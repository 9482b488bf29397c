#include "intake/descompacta.h"

#include <archive.h>
#include <archive_entry.h>

#include <array>
#include <fstream>
#include <memory>
#include <system_error>

#include "core/nomes.h"

namespace fs = std::filesystem;

namespace fiscora {

namespace {

struct LiberaLeitor {
    void operator()(archive* a) const { archive_read_free(a); }
};
using Leitor = std::unique_ptr<archive, LiberaLeitor>;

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
            if (auto motivo = gravaEntrada(leitor.get(), destino_ / nome); !motivo.empty()) {
                return recusa(motivo);
            }
        }
        ResultadoExtracao resultado;
        resultado.ok = true;
        resultado.arquivos = std::move(escritos_);
        return resultado;
    }

private:
    std::string gravaEntrada(archive* leitor, const fs::path& alvo) {
        std::error_code ec;
        // A name repeated in the archive overwrites, as a flat extraction
        // does; a link left in the folder is replaced, never followed.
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
        for (const auto& p : escritos_) {
            if (p == alvo) return;
        }
        escritos_.push_back(alvo);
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

bool descompactaArquivo(const Configuracao& config, Journal& journal, const fs::path& arquivo,
                        const fs::path& pastaRaiz, const LimitesDescompactacao& limites) {
    const auto nome = arquivo.filename().string();
    const auto& dirTemp = config.Processamento.DirTemp;
    ResultadoExtracao extracao;
    if (!dirTemp.empty()) extracao = extraiArquivo(arquivo, fs::path(dirTemp) / "zip", limites);
    if (!extracao.ok) {
        journal.adiciona("ERRO NA DESCOMPACTAÇÃO - " + nome);
        return false;
    }
    std::error_code ec;
    for (const auto& extraido : extracao.arquivos) {
        if (extensaoEntre(extraido, {".XML", ".PDF"})) {
            fs::copy_file(extraido, pastaRaiz / extraido.filename(),
                          fs::copy_options::overwrite_existing, ec);
        }
        fs::remove(extraido, ec);
    }
    if (!config.Processamento.DirMove.empty()) fs::remove(arquivo, ec);
    journal.adiciona("DESCOMPACTADO - " + nome);
    return true;
}

}  // namespace fiscora
