#pragma once
// Archives written with libarchive's writer for the unpacking tests: named
// entries with given contents, links, and large runs of zeros streamed
// without holding them in memory.

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/posse_c.h"

namespace fiscora::teste {

struct EntradaArquivo {
    std::string nome;
    std::string conteudo;
    std::string link;       // when set, a symbolic link to this target
    std::size_t zeros = 0;  // when set, this many zero bytes as the content

    EntradaArquivo(std::string n, std::string c) : nome(std::move(n)), conteudo(std::move(c)) {}
    static EntradaArquivo ligacao(std::string n, std::string alvo) {
        EntradaArquivo e(std::move(n), "");
        e.link = std::move(alvo);
        return e;
    }
    static EntradaArquivo deZeros(std::string n, std::size_t quantos) {
        EntradaArquivo e(std::move(n), "");
        e.zeros = quantos;
        return e;
    }
};

enum class FormatoArquivo { Zip, SeteZip };

inline void compacta(const std::filesystem::path& destino,
                     const std::vector<EntradaArquivo>& entradas,
                     FormatoArquivo formato = FormatoArquivo::Zip) {
    const Posse<archive, archive_write_free> posse(archive_write_new());
    archive* a = posse.get();
    if (formato == FormatoArquivo::Zip) {
        archive_write_set_format_zip(a);
    } else {
        archive_write_set_format_7zip(a);
    }
    if (archive_write_open_filename(a, destino.c_str()) != ARCHIVE_OK) {
        throw std::runtime_error("não abriu " + destino.string());
    }
    const std::string bloco(1 << 20, '\0');
    for (const auto& e : entradas) {
        const Posse<archive_entry, archive_entry_free> posseEntrada(archive_entry_new());
        archive_entry* entrada = posseEntrada.get();
        archive_entry_set_pathname(entrada, e.nome.c_str());
        if (!e.link.empty()) {
            archive_entry_set_filetype(entrada, AE_IFLNK);
            archive_entry_set_symlink(entrada, e.link.c_str());
            archive_entry_set_perm(entrada, 0777);
            archive_entry_set_size(entrada, 0);
        } else {
            archive_entry_set_filetype(entrada, AE_IFREG);
            archive_entry_set_perm(entrada, 0644);
            archive_entry_set_size(entrada,
                                   static_cast<la_int64_t>(e.zeros ? e.zeros : e.conteudo.size()));
        }
        if (archive_write_header(a, entrada) != ARCHIVE_OK) {
            throw std::runtime_error(archive_error_string(a));
        }
        if (e.zeros) {
            for (std::size_t falta = e.zeros; falta > 0;) {
                const auto n = std::min(falta, bloco.size());
                archive_write_data(a, bloco.data(), n);
                falta -= n;
            }
        } else if (e.link.empty()) {
            archive_write_data(a, e.conteudo.data(), e.conteudo.size());
        }
    }
    archive_write_close(a);
}

// Bytes that do not compress, so that the size caps are met before the
// ratio cap.
inline std::string semPadrao(std::size_t tamanho) {
    std::string texto(tamanho, '\0');
    unsigned x = 2463534242u;
    for (auto& c : texto) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x & 0xffu);
    }
    return texto;
}

}  // namespace fiscora::teste
