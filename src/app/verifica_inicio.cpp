#include "verifica_inicio.h"

#include <exception>

#include "app/conecta_banco.h"
#include "core/arquivos_programa.h"

namespace fiscora {

std::string mensagemArquivoFaltando(const std::string& faltando) {
    return "Existe arquivos ou programas faltando, a execução não será realizada !\n"
           "Arquivo não encontrado: " +
           faltando + "\nA reinstalação do programa poderá resolver";
}

bool verificaInicio(ModuloDados& dm, Prompt& prompt, BarraMensagens* barra) {
    dm.ScrollMsg = barra;
    dm.mensagens.defineBarra(barra);
    for (const auto& msg : dm.mensagens.catalogo()) dm.mensagens.removeMensagem(msg.chave);

    try {
        dm.ConfigIni(false);
    } catch (const std::exception& e) {
        prompt.erro(e.what());
        return false;
    }

    std::string faltando;
    if (!verificaArquivos(dm.pastaPrograma(), dm.config.SEFAZ.SCHEMA, faltando)) {
        prompt.erro(mensagemArquivoFaltando(faltando));
        return false;
    }

    try {
        dm.conexao = conectaBanco(dm, prompt);
    } catch (const std::exception& e) {
        prompt.erro(std::string("Erro na conexão com o banco de dados.\r\n") + e.what());
        return dm.modos.ExeParametro;  // the parameters program carries on unconnected
    }

    dm.modos.RecXML = dm.config.Opcoes.ShowDownXmlCons;
    return preparaSefaz(dm, prompt);
}

bool preparaSefaz(ModuloDados& dm, Prompt& prompt) {
    if (!dm.config.Empresas.empty()) {
        try {
            dm.sefaz = leConfiguracaoSefaz(dm.config, dm.pastaPrograma(), dm.modos);
        } catch (const std::exception& e) {
            prompt.erro(e.what());
            return false;
        }
    }
    // Also without own companies: the bar then says that no certificate is
    // configured. A table that cannot be read leaves SEFAZ out of reach,
    // not the rest of the program.
    try {
        dm.certificados.carregaCertificados(dm.config, dm.arquivoConfig(), dm.mensagens);
    } catch (const std::exception& e) {
        prompt.erro(e.what());
    }
    return true;
}

}  // namespace fiscora
