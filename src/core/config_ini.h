#pragma once
// Reading and writing kvoDEdA.ini whole. The reader follows the older forms
// of the file (a single unnumbered mailbox, NProcXMLSP under Entradas); the
// writer erases and rewrites the sections this program owns and leaves every
// other section (Proxy keeps its place, Certificados its per-company keys,
// Manifesto, Empresas, ...) as it finds it on disk at that moment.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/configuracao.h"
#include "core/modos_execucao.h"

namespace fiscora {

// A stored secret that does not decode with this installation's key.
class ErroConfiguracao : public std::runtime_error {
public:
    ErroConfiguracao(std::string secao, std::string chave, const std::filesystem::path& arquivo);
    const std::string& secao() const { return secao_; }
    const std::string& chave() const { return chave_; }

private:
    std::string secao_;
    std::string chave_;
};

// The sections that every save erases and rewrites.
inline constexpr const char* kSecoesRegravadas[] = {
    "DB",     "Entradas", "Saidas", "Processamento", "SEFAZ",
    "Backup", "Exporta",  "Opcoes", "Integracao"};

bool secaoRegravada(std::string_view secao);

class ArquivoConfig {
public:
    // `pastaPrograma` is the installation folder; the file is kvoDEdA.ini there.
    ArquivoConfig(std::filesystem::path pastaPrograma, std::string chaveSegredo);

    const std::filesystem::path& arquivo() const { return arquivo_; }
    const std::filesystem::path& pastaPrograma() const { return pasta_; }
    const std::string& chaveSegredo() const { return chave_; }

    // The whole file into a fresh record; a missing file reads as all defaults.
    // Applies the /AUTOMATICO and /NAOAUTOMATICO overrides of Processar unless
    // in the parameters program. Throws ErroConfiguracao on a bad secret.
    Configuracao ler(const ModosExecucao& modos) const;

    // The whole record into the file, plus the pending loose keys.
    void grava(const Configuracao& config);

    // Keys outside the record (per-company certificate keys, last NSUs, any
    // key of a section that saves keep): read straight from the file,
    // decoded where stored encoded.
    std::optional<std::string> leAvulsa(std::string_view secao, std::string_view chave) const;
    // Queued for the next grava(); only for sections that saves keep.
    void atribuiAvulsa(std::string secao, std::string chave, std::string valor);
    // The key removed at the next grava(), the rest of its section kept as
    // it is; only for sections that saves keep.
    void apagaAvulsa(std::string secao, std::string chave);

    // Per-company certificate passwords (CNPJ + "_P") are stored encoded.
    static bool avulsaCodificada(std::string_view secao, std::string_view chave);

private:
    std::filesystem::path pasta_;
    std::filesystem::path arquivo_;
    std::string chave_;
    struct Avulsa {
        std::string secao, chave;
        std::optional<std::string> valor;  // none: the key is removed
    };
    void enfileira(Avulsa avulsa);
    std::vector<Avulsa> pendentes_;
};

}  // namespace fiscora
