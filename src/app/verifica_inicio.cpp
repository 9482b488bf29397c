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

bool VerificaInicio(TdmDEdA& dm, Prompt& prompt, BarraMensagens* barra) {
    dm.ScrollMsg = barra;
    dm.mensagens.defineBarra(barra);
    for (const auto& msg : dm.mensagens.catalogo()) dm.mensagens.RemoveMensagem(msg.chave);

    try {
        dm.ConfigIni(false);
    } catch (const std::exception& e) {
        prompt.erro(e.what());
        return false;
    }

    std::string faltando;
    if (!VerificaArquivos(dm.pastaPrograma(), dm.config.SEFAZ.SCHEMA, faltando)) {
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

    if (!dm.config.Empresas.empty()) {
        try {
            dm.sefaz = ConfiguraACBr(dm.config, dm.pastaPrograma(), dm.modos);
        } catch (const std::exception& e) {
            prompt.erro(e.what());
            return false;
        }
    }
    return true;
}

}  // namespace fiscora
