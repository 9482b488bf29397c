/*
 * Gathers the NF-e, CT-e and MDFe schema files into one folder under the ERP's installation
 * folder, and works out which schema folder each document family uses. copiaSchemas reads the
 * current folders through pastaSchemas before it repoints SCHEMA, so the copy takes its files from
 * the old location.
 */
#include "copia_schemas.h"

#include <algorithm>
#include <cctype>

namespace fiscora {
namespace {

constexpr const char* kFamilias[] = {"NFe", "CTe", "MDFe"};

// The extension is compared without regard to case, so "a.XSD" counts as well as "a.xsd".
bool ehXsd(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".xsd";
}

void copiaXsd(const std::filesystem::path& origem, const std::filesystem::path& destino) {
    std::error_code ec;
    // A missing source folder is skipped. So is a source that is the destination itself, which is
    // the case once SCHEMA already points at the shared folder.
    if (!std::filesystem::is_directory(origem, ec)) return;
    if (std::filesystem::equivalent(origem, destino, ec)) return;
    // Only files directly inside the folder are copied; subfolders are not walked.
    for (const auto& entrada : std::filesystem::directory_iterator(origem)) {
        if (entrada.is_regular_file() && ehXsd(entrada.path())) {
            std::filesystem::copy_file(entrada.path(), destino / entrada.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
}

}  // namespace

std::filesystem::path pastaSchemas(const Configuracao& config,
                                   const std::filesystem::path& pastaPrograma,
                                   const char* familia) {
    if (!config.SEFAZ.SCHEMA.empty()) return std::filesystem::path(config.SEFAZ.SCHEMA) / familia;
    return pastaPrograma / familia / "schemas";
}

void copiaSchemas(Configuracao& config, const std::filesystem::path& pastaPrograma,
                  const ModosExecucao& modos, bool force,
                  const std::filesystem::path& pastaQuilvar) {
    std::error_code ec;
    if (modos.ExeParametro || !std::filesystem::is_directory(pastaQuilvar, ec)) return;

    const std::filesystem::path destino = pastaQuilvar / "Fiscora" / "Schemas";
    for (const char* familia : kFamilias) {
        if (!std::filesystem::exists(destino / familia)) {
            std::filesystem::create_directories(destino / familia);
            // A family folder that had to be created holds no schemas yet, so the copy is then
            // forced for every family, not only the new one.
            force = true;
        }
    }
    if (force) {
        for (const char* familia : kFamilias) {
            copiaXsd(pastaSchemas(config, pastaPrograma, familia), destino / familia);
        }
    }
    // SCHEMA is set even when nothing was copied, so later pastaSchemas calls resolve under the
    // shared folder.
    config.SEFAZ.SCHEMA = (destino / "").string();
}

}  // namespace fiscora
