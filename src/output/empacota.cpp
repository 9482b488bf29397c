#include "output/empacota.h"

#include <archive.h>
#include <archive_entry.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>

#include "core/nomes.h"
#include "core/posse_c.h"
#include "output/exporta_documentos.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

using Escritor = Posse<archive, archive_write_free>;
using Leitor = Posse<archive, archive_read_free>;
using Entrada = Posse<archive_entry, archive_entry_free>;

[[noreturn]] void falha(archive* a, const std::string& contexto) {
    const char* texto = a ? archive_error_string(a) : nullptr;
    throw ErroExportacao(contexto + (texto ? std::string(": ") + texto : std::string()));
}

std::vector<fs::path> arquivosAbaixo(const fs::path& pasta) {
    std::vector<fs::path> arquivos;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) arquivos.push_back(it->path());
    }
    if (ec) throw ErroExportacao("Pasta ilegível: " + pasta.string());
    std::sort(arquivos.begin(), arquivos.end());
    return arquivos;
}

void acrescenta(archive* escritor, const fs::path& arquivo, const std::string& nome) {
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada) throw ErroExportacao("Arquivo ilegível: " + arquivo.string());
    std::error_code ec;
    const auto tamanho = fs::file_size(arquivo, ec);
    Entrada e(archive_entry_new());
    archive_entry_set_pathname_utf8(e.get(), nome.c_str());
    archive_entry_set_filetype(e.get(), AE_IFREG);
    archive_entry_set_perm(e.get(), 0644);
    archive_entry_set_size(e.get(), static_cast<la_int64_t>(tamanho));
    struct stat estado {};
    if (::stat(arquivo.c_str(), &estado) == 0) archive_entry_set_mtime(e.get(), estado.st_mtime, 0);
    if (archive_write_header(escritor, e.get()) != ARCHIVE_OK) falha(escritor, nome);
    std::array<char, 64 * 1024> bloco{};
    while (entrada) {
        entrada.read(bloco.data(), bloco.size());
        const auto lidos = entrada.gcount();
        if (lidos <= 0) break;
        if (archive_write_data(escritor, bloco.data(), static_cast<std::size_t>(lidos)) !=
            lidos) {
            falha(escritor, nome);
        }
    }
}

}  // namespace

std::optional<FormatoPacote> formatoPelaExtensao(const fs::path& arquivo) {
    const std::string ext = maiusculas(arquivo.extension().string());
    if (ext == ".ZIP") return FormatoPacote::Zip;
    if (ext == ".7Z") return FormatoPacote::SeteZip;
    return std::nullopt;
}

void empacotaPasta(const fs::path& pasta, const fs::path& arquivo, FormatoPacote formato) {
    // The zip writer takes and frees its compressor's state for every entry;
    // with the C library's default the heap's top is handed back to the
    // system after each, and thousands of entries spend most of their time
    // growing and shrinking it. Keeping up to 32 MiB at the top ends that.
    static const bool heapAjustado = mallopt(M_TRIM_THRESHOLD, 32 << 20) == 1;
    (void)heapAjustado;
    const auto arquivos = arquivosAbaixo(pasta);
    const fs::path provisorio =
        arquivo.parent_path() /
        ("." + arquivo.filename().string() + ".parcial-" + std::to_string(::getpid()));
    std::error_code ec;
    try {
        Escritor escritor(archive_write_new());
        if (!escritor) throw ErroExportacao("libarchive indisponível");
        const int r = formato == FormatoPacote::Zip ? archive_write_set_format_zip(escritor.get())
                                                    : archive_write_set_format_7zip(escritor.get());
        if (r != ARCHIVE_OK) falha(escritor.get(), arquivo.string());
        // Fiscal XML packs nearly as small at deflate's fastest level as at
        // its default, at a fraction of the time; a library without the
        // option packs at its default.
        if (formato == FormatoPacote::Zip) {
            archive_write_set_options(escritor.get(), "zip:compression-level=1");
        }
        if (archive_write_open_filename(escritor.get(), provisorio.c_str()) != ARCHIVE_OK) {
            falha(escritor.get(), arquivo.string());
        }
        for (const auto& a : arquivos) {
            acrescenta(escritor.get(), a, fs::relative(a, pasta).generic_string());
        }
        if (archive_write_close(escritor.get()) != ARCHIVE_OK) falha(escritor.get(), arquivo.string());
    } catch (...) {
        fs::remove(provisorio, ec);
        throw;
    }
    fs::rename(provisorio, arquivo, ec);
    if (ec) {
        fs::remove(provisorio, ec);
        throw ErroExportacao("Falha ao gravar " + arquivo.string());
    }
}

std::vector<std::string> entradasDoPacote(const fs::path& arquivo) {
    Leitor leitor(archive_read_new());
    archive_read_support_format_zip(leitor.get());
    archive_read_support_format_7zip(leitor.get());
    if (archive_read_open_filename(leitor.get(), arquivo.c_str(), 64 * 1024) != ARCHIVE_OK) {
        falha(leitor.get(), arquivo.string());
    }
    std::vector<std::string> nomes;
    archive_entry* e = nullptr;
    for (;;) {
        const int r = archive_read_next_header(leitor.get(), &e);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN) falha(leitor.get(), arquivo.string());
        const char* nome = archive_entry_pathname_utf8(e);
        if (!nome) nome = archive_entry_pathname(e);
        nomes.emplace_back(nome ? nome : "");
        archive_read_data_skip(leitor.get());
    }
    return nomes;
}

}  // namespace fiscora
