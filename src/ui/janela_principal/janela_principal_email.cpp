// "Enviar por Email" of the NF-e and CT-e pages: the selected documents are
// exported into the mail folder (packed into one archive when the user
// says so), the recipients are ticked in JanelaDestinatariosEmail and one message takes
// every exported file. The mail folder never outlives the command.

#include <exception>
#include <string>

#include "app/pdf_exportacao.h"
#include "intake/arquivos_pasta.h"
#include "mail/envio_email.h"
#include "mail/lista_enderecos.h"
#include "output/exporta_pacote.h"
#include "ui/comum/janela_progresso.h"
#include "ui/comum/prompt_janela.h"
#include "ui/dialogos/janela_destinatarios_email.h"
#include "ui/janela_principal/janela_principal.h"

namespace fiscora {

void JanelaPrincipal::enviaPorEmail(bool cte) {
    const std::optional<EscolhaExportacao> escolha = escolheExportacao(cte);
    if (!escolha) return;
    const bool compactar = prompt_.pergunta("Deseja compactar os arquivos antes de enviar ?");
    const std::filesystem::path pasta = pastaEmail(dm_.config);
    try {
        const GeradorPdf geraPdf = geradorPdfRelatorio(dm_.config, dm_.FilePath);
        const AnexosEmail anexos =
            exportaParaEmail(*dm_.conexao, dm_.config, escolha->acervo, escolha->ids,
                             escolha->tipos, compactar, geraPdf, progresso_.get());
        progresso_->oculta();
        if (!anexos.exportacao.falhas.empty()) {
            std::string texto;
            for (const std::string& f : anexos.exportacao.falhas) texto += f + "\r";
            prompt_.erro(texto);
        }
        JanelaDestinatariosEmail destinatarios(
            dm_.pastaPrograma() / kArquivoEnderecos,
            cte ? QStringLiteral(" - CT-e") : QStringLiteral(" - NF-e"), prompt_, this);
        const bool confirmou = prompt_.executa(destinatarios) == QDialog::Accepted;
        if (!confirmou || destinatarios.listaEnderecos().empty()) {
            prompt_.erro("Nenhum contato foi selecionado, email não enviado!");
        } else if (anexos.arquivos.empty()) {
            prompt_.erro("Nenhum arquivo para enviar!", "Atenção");
        } else {
            progresso_->exibe(1, "Enviando arquivo(s) para o(s) e-mail(s) selecionado(s).");
            try {
                enviaEmail(dm_.config.Saidas, destinatarios.listaEnderecos(),
                           cte ? kAssuntoCTe : kAssuntoNFe, anexos.arquivos);
                progresso_->oculta();
                prompt_.informacao("Email enviado com sucesso !");
            } catch (const ErroConexaoEnvio& e) {
                // Nothing was sent: the settings, not the send, are to check.
                progresso_->oculta();
                prompt_.erro(e.what(), "Atenção");
            }
        }
    } catch (const std::exception& e) {
        progresso_->oculta();
        prompt_.erro(e.what());
    }
    removePasta(pasta, false);
}

}  // namespace fiscora
