/*
 * Turns each export request into a stored document and draws it: a DACTE for the CTe store, a
 * DANFE otherwise.
 */
#include "app/pdf_exportacao.h"

#include "app/impressao_documentos.h"

namespace fiscora {

GeradorPdf geradorPdfRelatorio(const Configuracao& config, const std::string& pastaPrograma) {
    // config is captured by reference and must outlive the generator; the folder string is copied.
    return [&config, pastaPrograma](const PedidoPdf& pedido) {
        DocumentoGuardado documento;
        documento.id = pedido.dados.id;
        documento.saida = pedido.acervo == Acervo::Saida;
        documento.chave = pedido.dados.chave;
        documento.xml = pedido.xml;
        documento.cancelado = pedido.cancelado;
        if (pedido.acervo == Acervo::CTe) return pdfDacte(documento, logoPadrao(pastaPrograma));
        return pdfDanfe(documento, logoDanfe(config, pastaPrograma, documento.saida));
    };
}

}  // namespace fiscora
