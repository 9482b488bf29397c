// The detail views of the NF-e and S@T pages: "Itens da NF-e" and "Itens"
// open the focused document's header and items (the store the document
// choice names), "CFOP" the breakdown of the notes that match the NF-e
// filter's issuer, recipient and period.

#include <QComboBox>
#include <QDateEdit>
#include <exception>

#include "consulta/detalhes_documento.h"
#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"
#include "ui/dialogos/janela_cfop.h"
#include "ui/dialogos/janela_itens_documento.h"
#include "ui/faixa/lista_pesquisa.h"
#include "ui/grade/grade.h"
#include "ui/grade/selecao_grade.h"
#include "ui/janela_principal/janela_principal.h"
#include "ui/paginas/pagina_registros.h"

namespace fiscora {

void JanelaPrincipal::abreItens(bool sat) {
    Grade* g = sat ? grade("sfnetsat") : gradeNotas();
    const auto focado = g == nullptr ? std::nullopt : g->valorFocado(sat ? "ID_SAT" : "ID_NOTA");
    if (!focado || !dm_.conexao) {
        prompt_.erro(kNenhumSelecionado);
        return;
    }
    const DocumentoItens documento = sat                              ? DocumentoItens::Sat
                                     : acervoDe(g) == Acervo::Entrada ? DocumentoItens::Entrada
                                                                      : DocumentoItens::Saida;
    try {
        const DetalheDocumento detalhe = leDetalheDocumento(*dm_.conexao, documento, idDe(*focado));
        JanelaItensDocumento janela(detalhe, prompt_, this);
        prompt_.executa(janela);
    } catch (const std::exception& e) {
        prompt_.erro(e.what());
    }
}

void JanelaPrincipal::abreCfop() {
    Grade* g = gradeNotas();
    if (g == nullptr || !g->valorFocado("ID_NOTA") || !dm_.conexao) {
        prompt_.erro(kNenhumSelecionado);
        return;
    }
    FiltroCfop filtro;
    filtro.entradas = acervoDe(g) == Acervo::Entrada;
    filtro.inicio = dataHoraDe(edtDtInicialN->date());
    filtro.fim = dataHoraDe(edtDtFinalN->date());
    filtro.emitente = utf8(edtEmit->currentText());
    filtro.destinatario = utf8(edtDest->currentText());
    try {
        const Resultado linhas = consultaCfop(*dm_.conexao, filtro);
        JanelaCfop janela(filtro.entradas ? gradeCfopEntradas() : gradeCfopSaidas(), linhas,
                          prompt_, this);
        prompt_.executa(janela);
    } catch (const std::exception& e) {
        prompt_.erro(e.what());
    }
}

}  // namespace fiscora
