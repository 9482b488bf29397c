// "Recuperar XML por consulta" of the Processamento tab: the warning that a
// rebuilt file is not the authorised document, the recovery window, and the
// hand-off of what it downloaded to the folder run.

#include <QComboBox>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <exception>

#include "app/recuperacao_xml.h"
#include "app/trava_manifesto.h"
#include "intake/arquivos_pasta.h"
#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"
#include "ui/dialogos/janela_recuperacao_xml.h"
#include "ui/faixa/faixa.h"
#include "ui/janela_principal/janela_principal.h"
#include "ui/paginas/pagina_processamento.h"

namespace fiscora {

void JanelaPrincipal::recuperaXml() {
    prompt_.informacao(kAvisoRecuperacaoXml, "Informação");
    {
        JanelaRecuperacaoXml janela(dm_.config, prompt_, this);
        prompt_.executa(janela);
    }

    std::filesystem::path pasta;
    try {
        pasta = pastaDownloads(dm_.config);
    } catch (const std::exception& e) {
        prompt_.erro(e.what());
        return;
    }
    const int quantidade = getQtdeArquivo(pasta, "*.xml");
    if (quantidade == 0) return;

    QMessageBox pergunta(QMessageBox::Question, QStringLiteral("Confirmação"),
                         qtexto(perguntaXmlBaixados(quantidade)),
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    pergunta.button(QMessageBox::Yes)->setText(QStringLiteral("Abrir pasta"));
    pergunta.button(QMessageBox::No)->setText(QStringLiteral("Processar"));
    pergunta.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
    pergunta.setDefaultButton(QMessageBox::Cancel);
    const int resposta = prompt_.executa(pergunta);
    if (resposta == QMessageBox::Yes) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(qtexto(pasta.string())));
        return;
    }
    if (resposta != QMessageBox::No || processamento_ == nullptr) return;

    // The run of "Processar pasta" on the downloads folder: the options
    // dialog first, its choice for this run only. The distribution files
    // that folder too, so the run holds the installation's lock.
    const auto trava = travaParaComando(dm_.pastaPrograma(), "FiscoraT (Recuperar XML)", prompt_);
    if (!trava) return;
    faixa_->selecionaAba(QStringLiteral("Processamento"));
    QString destino = qtexto(pasta.string());
    if (!destino.endsWith(QLatin1Char('/'))) destino += QLatin1Char('/');
    processamento_->edtDirProc().setCurrentText(destino);
    processamento_->processaPastaEscolhida();
    processamento_->edtDirProc().setCurrentText(QStringLiteral("<todos>"));
}

}  // namespace fiscora
