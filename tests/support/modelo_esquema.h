#pragma once
// The finished schema's database file kept in the temporary folder for the
// tests of one build of one test program. It is named after the program's
// path, size and modification time: a rebuilt program, whose schema code may
// have changed, lays a new one and removes the ones of its earlier builds.
// Nobody ever attaches to it; tests copy it.

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace fiscora::teste {

class ModeloEsquema {
public:
    static std::filesystem::path caminho() {
        const auto [prefixo, carimbo] = nome();
        return pasta() / (prefixo + "-" + carimbo + ".fdb");
    }

    // Copies a freshly built database to the template's name: first beside
    // it, then renamed, so that a test running at the same time never copies
    // half a file. Several programs racing leave one whole file.
    static void guarda(const std::filesystem::path& banco, const std::filesystem::path& modelo) {
        const auto [prefixo, carimbo] = nome();
        std::error_code erro;
        for (const auto& item : std::filesystem::directory_iterator(pasta(), erro)) {
            const std::string arquivo = item.path().filename().string();
            const bool desteBinario = arquivo.rfind(prefixo + "-", 0) == 0;
            const bool destaCompilacao = arquivo.rfind(prefixo + "-" + carimbo, 0) == 0;
            if (desteBinario && !destaCompilacao) {
                std::filesystem::remove(item.path(), erro);
            }
        }
        const std::filesystem::path provisorio =
            modelo.string() + ".parcial-" + std::to_string(::getpid());
        std::filesystem::copy_file(banco, provisorio,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::rename(provisorio, modelo);
    }

private:
    static std::filesystem::path pasta() {
        const auto p = std::filesystem::temp_directory_path() / "fiscora-esquemas-teste";
        std::filesystem::create_directories(p);
        return p;
    }

    static std::pair<std::string, std::string> nome() {
        const std::filesystem::path programa = std::filesystem::read_symlink("/proc/self/exe");
        const auto tamanho = std::filesystem::file_size(programa);
        const auto quando = std::filesystem::last_write_time(programa).time_since_epoch().count();
        return {std::to_string(std::hash<std::string>{}(programa.string())),
                std::to_string(tamanho) + "-" + std::to_string(quando)};
    }
};

}  // namespace fiscora::teste
