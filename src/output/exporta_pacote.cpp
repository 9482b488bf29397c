#include "output/exporta_pacote.h"

#include <unistd.h>

#include <chrono>
#include <system_error>

namespace fiscora {
namespace {

namespace fs = std::filesystem;

// A fresh staging folder: the moment and this process, so that two exports
// never share one.
fs::path pastaPreparo(const Configuracao& config) {
    if (config.Processamento.DirTemp.empty()) {
        throw ErroExportacao("Pasta temporária (DirTemp) não configurada.");
    }
    const auto agora = std::chrono::system_clock::now().time_since_epoch();
    const auto base = fs::path(config.Processamento.DirTemp) /
                      ("exporta-" + std::to_string(agora.count()) + "-" +
                       std::to_string(::getpid()));
    fs::path pasta = base;
    std::error_code ec;
    for (int n = 1; fs::exists(pasta, ec); ++n) pasta = base.string() + "-" + std::to_string(n);
    fs::create_directories(pasta, ec);
    if (ec) throw ErroExportacao("Pasta temporária indisponível: " + pasta.string());
    return pasta;
}

struct RemovePasta {
    fs::path pasta;
    ~RemovePasta() {
        std::error_code ec;
        fs::remove_all(pasta, ec);
    }
};

}  // namespace

fs::path pastaEmail(const Configuracao& config) {
    return fs::path(config.Processamento.DirTemp) / "email";
}

ResultadoExportacao exportaEmPacote(Conexao& conexao, const Configuracao& config, Acervo acervo,
                                    const std::vector<std::int64_t>& ids, const fs::path& arquivo,
                                    const TiposExportacao& tipos, const GeradorPdf& geraPdf,
                                    Progress* progresso) {
    const auto formato = formatoPelaExtensao(arquivo);
    if (!formato) {
        throw ErroExportacao("Formato de arquivo não suportado (use .zip ou .7z): " +
                             arquivo.filename().string());
    }
    const RemovePasta preparo{pastaPreparo(config)};
    ResultadoExportacao resultado =
        exportaDocumentos(conexao, config.Exporta, acervo, ids, preparo.pasta, tipos, geraPdf,
                          progresso);
    if (progresso) progresso->Exibir(1, "Gerando arquivo compactado...");
    try {
        empacotaPasta(preparo.pasta, arquivo, *formato);
    } catch (...) {
        if (progresso) progresso->Ocultar();
        throw;
    }
    if (progresso) progresso->Ocultar();
    return resultado;
}

}  // namespace fiscora
