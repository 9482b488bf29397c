// The mail harvest on the processing page: "Receber e-mail " with the
// mailbox and start number of the ribbon, and the timer tick's mail step.
// Both write into "ENTRADAS": the journal, the current message's header and
// attachments, the message counter and bar. The harvest stays on the
// window's thread and connection and lets the event loop run at each
// message, which is when its stop button is noticed.

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTextEdit>
#include <algorithm>
#include <exception>
#include <string>

#include "app/etapa_email.h"
#include "ui/comum/journal_janela.h"
#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"
#include "ui/paginas/pagina_processamento.h"

namespace fiscora {

void PaginaProcessamento::recebeEmailsEscolhidos() {
    bool numero = false;
    const qulonglong inicio = edtMsgIniciar_->text().trimmed().toULongLong(&numero);
    const std::string conta = utf8(edtEmailProc_->currentText());
    const std::vector<std::string> falhas =
        recebeEmails(conta, numero && inicio > 0 ? static_cast<std::size_t>(inicio) : 1);
    (void)falhas;  // the journal has said each
}

std::vector<std::string> PaginaProcessamento::recebeEmailsAutomatico() {
    if (dm_.config.Entradas.empty()) return {};
    return recebeEmails(kTodasContas, 1);
}

std::vector<std::string> PaginaProcessamento::recebeEmails(std::string_view conta,
                                                           std::size_t inicio) {
    if (!comeca(*entradas_)) return {};
    acaoParar_->setEnabled(false);
    mAnexos_->clear();
    mEmail_->clear();
    prgrsbrEmailsEnt_->setValue(0);
    std::vector<std::string> falhas;
    try {
        AmbienteIntake ambiente{*dm_.conexao, dm_.config, dm_.modos, prompt_, dm_.isGerouLog};
        EventosEmail eventos;
        eventos.aoAtualizar = [this](const AndamentoEmail& a) {
            lblEmailsEnt_->setText(qtexto(a.contador));
            prgrsbrEmailsEnt_->setRange(0, static_cast<int>(std::max<std::size_t>(a.total, 1)));
            prgrsbrEmailsEnt_->setValue(static_cast<int>(std::min(a.posicao, a.total)));
            acaoPararEmail_->setEnabled(a.podeParar);
            mEmail_->setPlainText(qtexto(a.mensagem));
            QString anexos;
            for (const std::string& anexo : a.anexos) anexos += qtexto(anexo) + QLatin1Char('\n');
            mAnexos_->setPlainText(anexos);
            QCoreApplication::processEvents();
        };
        RecebimentoEmail recebimento(ambiente, *journalEntrada_,
                                     ofertaEmail(ambiente, dm_.consultaSefaz()), parar_,
                                     std::move(eventos));
        recebimento.recebeEmails(conta, inicio);
        const ResumoEmail& r = recebimento.resumo();
        journalEntrada_->adiciona(r.arquivos.resumo(), CorJornal::Padrao, true);
        falhas = falhasEtapaEmail(r);
    } catch (const std::exception& e) {
        falhas.push_back(std::string("Recebimento de e-mails: ") + e.what());
        journalEntrada_->adiciona(falhas.back(), CorJornal::Vermelho, false);
    }
    lblEmailsEnt_->setText(QStringLiteral("0/0"));
    termina();
    return falhas;
}

}  // namespace fiscora
