/*
 * Holds a front end's state: the modes from the command line, the settings, and the config file
 * and SEFAZ consultation, which are built lazily. The config file is made on first use with the
 * secret key loaded from the program folder; ConfigIni, codifica and decodifica all go through it.
 */
#include "modulo_dados.h"

#include <iostream>

#include "core/chave_segredo.h"
#include "core/codificador_segredo.h"
#include "manifesto/consulta_sefaz_cliente.h"

namespace fiscora {

ModuloDados::ModuloDados(std::string_view linhaDeComando, std::filesystem::path pastaPrograma)
    : modos(modosDaLinhaDeComando(linhaDeComando)), pasta_(std::move(pastaPrograma)) {
    // Appending an empty component gives the folder with a trailing separator, e.g. "/opt/f"
    // becomes "/opt/f/".
    FilePath = (pasta_ / "").string();
    // A task run implies manifest mode, which sets the user to MANIFESTO.
    if (modos.ProcTarefa) modos.ProcManifesto = true;
    if (modos.ProcManifesto) {
        Usuario = "MANIFESTO";
        NomeUsuario = "MANIFESTO";
    }
    registraMensagensDoSistema(mensagens);
    // Each call makes a new console progress on std::cerr, with isShown read at the time of that
    // call.
    novoProgresso = [this] { return std::make_unique<ProgressoConsole>(std::cerr, isShown); };
}

void ModuloDados::defineUsuarioDaPartida() {
    // In manifest mode the MANIFESTO user set by the constructor is kept.
    if (!modos.ProcManifesto) Usuario = "MARVANE";
}

// The connection goes first (its destructor disconnects and swallows
// errors), the catalogue last.
ModuloDados::~ModuloDados() {
    conexao.reset();
    mensagens.limpa();
}

ArquivoConfig& ModuloDados::arquivoConfig() {
    // The secret key is loaded only once, together with the file; later calls reuse both.
    if (!arquivo_) arquivo_ = std::make_unique<ArquivoConfig>(pasta_, carregaChaveSegredo(pasta_));
    return *arquivo_;
}

void ModuloDados::ConfigIni(bool gravar) {
    if (gravar) {
        arquivoConfig().grava(config);
    } else {
        // Reading replaces the whole config with what the file holds for these modes.
        config = arquivoConfig().ler(modos);
    }
}

ConsultaSefaz* ModuloDados::consultaSefaz() {
    // There is nothing to consult without a SEFAZ session; the client is built on the first call
    // that has one and reused after that.
    if (!sefaz) return nullptr;
    if (!consultaSefaz_) {
        consultaSefaz_ =
            std::make_unique<ConsultaSefazCliente>(*sefaz, config.WebServices, certificados);
    }
    return consultaSefaz_.get();
}

std::string ModuloDados::codifica(std::string_view plano) {
    return fiscora::codifica(plano, arquivoConfig().chaveSegredo());
}

std::string ModuloDados::decodifica(std::string_view codificado) {
    return fiscora::decodifica(codificado, arquivoConfig().chaveSegredo());
}

}  // namespace fiscora
