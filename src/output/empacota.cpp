#include "output/empacota.h"

#include <archive.h>
#include <archive_entry.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/nome_numerado.h"
#include "core/nomes.h"
#include "core/posse_c.h"
#include "core/troca_texto.h"
#include "output/erro_exportacao.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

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

}  // namespace

std::optional<FormatoPacote> formatoPelaExtensao(const fs::path& arquivo) {
    const std::string ext = maiusculas(arquivo.extension().string());
    if (ext == ".ZIP") return FormatoPacote::Zip;
    if (ext == ".7Z") return FormatoPacote::SeteZip;
    return std::nullopt;
}

// libarchive's words, with the user's name in place of the temporary one
// it was writing: the user never heard of that one.
std::string PacoteEmEscrita::motivo(archive* a) const {
    const int erro = a ? archive_errno(a) : 0;
    const char* texto = a ? archive_error_string(a) : nullptr;
    std::string r = texto ? trocaTodos(texto, provisorio_.string(), arquivo_.string()) : "";
    if (erro > 0) {
        const std::string sistema = std::error_code(erro, std::generic_category()).message();
        if (r.find(sistema) == std::string::npos) r = r.empty() ? sistema : r + ": " + sistema;
    }
    return r.empty() ? "erro desconhecido" : r;
}

PacoteEmEscrita::PacoteEmEscrita(const fs::path& arquivo, FormatoPacote formato)
    : arquivo_(arquivo),
      provisorio_(arquivo.parent_path() /
                  ("." + arquivo.filename().string() + ".parcial-" + std::to_string(::getpid()))) {
    // The zip writer takes and frees its compressor's state for every entry;
    // with the C library's default the heap's top is handed back to the
    // system after each, and thousands of entries spend most of their time
    // growing and shrinking it. Keeping up to 32 MiB at the top ends that.
    static const bool heapAjustado = mallopt(M_TRIM_THRESHOLD, 32 << 20) == 1;
    (void)heapAjustado;
    escritor_.reset(archive_write_new());
    if (!escritor_) throw ErroExportacao("libarchive indisponível");
    const int r = formato == FormatoPacote::Zip ? archive_write_set_format_zip(escritor_.get())
                                                : archive_write_set_format_7zip(escritor_.get());
    if (r != ARCHIVE_OK) throw ErroGravacao(arquivo.string(), motivo(escritor_.get()), true);
    // Fiscal XML packs nearly as small at deflate's fastest level as at its
    // default, at a fraction of the time; a library without the option
    // packs at its default.
    if (formato == FormatoPacote::Zip) {
        archive_write_set_options(escritor_.get(), "zip:compression-level=1");
    }
    if (archive_write_open_filename(escritor_.get(), provisorio_.c_str()) != ARCHIVE_OK) {
        const std::string erro = motivo(escritor_.get());
        escritor_.reset();
        std::error_code ec;
        fs::remove(provisorio_, ec);
        throw ErroGravacao(arquivo.string(), erro, true);
    }
}

void PacoteEmEscrita::liberaEscritor(archive* escritor) {
    archive_write_free(escritor);
}

PacoteEmEscrita::~PacoteEmEscrita() {
    // Freed before its unfinished file goes: freeing writes the archive's end.
    escritor_.reset();
    if (!fechado_) {
        std::error_code ec;
        fs::remove(provisorio_, ec);
    }
}

std::string PacoteEmEscrita::acrescenta(const std::string& nome, std::string_view bytes) {
    std::string livre = nome;
    for (unsigned n = 1; nomes_.count(livre) != 0; ++n) {
        const fs::path p(nome);
        livre = (p.parent_path() / nomeNumerado(p.filename(), n)).generic_string();
    }
    nomes_.insert(livre);
    Entrada e(archive_entry_new());
    archive_entry_set_pathname_utf8(e.get(), livre.c_str());
    archive_entry_set_filetype(e.get(), AE_IFREG);
    archive_entry_set_perm(e.get(), 0644);
    archive_entry_set_size(e.get(), static_cast<la_int64_t>(bytes.size()));
    archive_entry_set_mtime(e.get(), ::time(nullptr), 0);
    // A failed header may spoil only its entry; a failed write spoils the
    // archive, and every entry after it would fail the same way.
    const int r = archive_write_header(escritor_.get(), e.get());
    if (r != ARCHIVE_OK) {
        throw ErroGravacao(arquivo_.string(), livre + ": " + motivo(escritor_.get()),
                           r == ARCHIVE_FATAL);
    }
    if (!bytes.empty() && archive_write_data(escritor_.get(), bytes.data(), bytes.size()) !=
                              static_cast<la_ssize_t>(bytes.size())) {
        throw ErroGravacao(arquivo_.string(), motivo(escritor_.get()), true);
    }
    return livre;
}

void PacoteEmEscrita::fecha() {
    if (archive_write_close(escritor_.get()) != ARCHIVE_OK) {
        throw ErroGravacao(arquivo_.string(), motivo(escritor_.get()), true);
    }
    std::error_code ec;
    fs::rename(provisorio_, arquivo_, ec);
    if (ec) throw ErroGravacao(arquivo_.string(), ec.message(), erroQueSeRepete(ec.value()));
    fechado_ = true;
}

void empacotaPasta(const fs::path& pasta, const fs::path& arquivo, FormatoPacote formato) {
    PacoteEmEscrita pacote(arquivo, formato);
    for (const auto& a : arquivosAbaixo(pasta)) {
        std::ifstream entrada(a, std::ios::binary);
        if (!entrada) throw ErroExportacao("Arquivo ilegível: " + a.string());
        const std::string bytes{std::istreambuf_iterator<char>(entrada),
                                std::istreambuf_iterator<char>()};
        pacote.acrescenta(a.lexically_relative(pasta).generic_string(), bytes);
    }
    pacote.fecha();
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
