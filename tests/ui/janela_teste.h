#pragma once
// A main window over a real installation of its own: an embedded database,
// the settings given, documents generated for today and filed by the
// processing page's own folder run. Every box and dialog is answered here:
// message boxes are recorded and get `resposta`; other dialogs go to
// `aoDialogo` (the processing options are confirmed when it is empty).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/modulo_dados.h"
#include "core/datas.h"
#include "gerador_documentos.h"
#include "support/pasta_temporaria.h"
#include "ui/comum/prompt_janela.h"
#include "ui/dialogos/janela_opcoes_processamento.h"
#include "ui/faixa/faixa.h"
#include "ui/grade/grade.h"
#include "ui/janela_principal/janela_principal.h"
#include "ui/paginas/pagina_processamento.h"

namespace fiscora::teste {

constexpr const char* kEmpresaPropria = "11222333000181";
constexpr const char* kFornecedorTeste = "22333444000155";
constexpr const char* kClienteTeste = "33444555000166";

struct CaixaVista {
    QString titulo;
    QString texto;
};

class InstalacaoJanela {
public:
    // `processamento` is added to that section of the settings, `sefaz` to
    // the section SEFAZ; `secoes` are whole sections more.
    explicit InstalacaoJanela(const std::string& processamento = "", bool empresaPropria = true,
                              std::string sefaz = "", std::string secoes = "")
        : iniSefaz_(std::move(sefaz)), iniSecoes_(std::move(secoes)) {
        Conexao::criaBancoFirebird((pasta / "FISCORA.FDB").string(), "SYSDBA", "");
        defineIni(processamento, empresaPropria);
        prompt.defineExecutor([this](QDialog& d) {
            if (auto* box = qobject_cast<QMessageBox*>(&d)) {
                caixas.push_back({box->windowTitle(), box->text()});
                return static_cast<int>(resposta);
            }
            if (aoDialogo) return aoDialogo(d);
            return static_cast<int>(qobject_cast<JanelaOpcoesProcessamento*>(&d) != nullptr
                                        ? QDialog::Accepted
                                        : QDialog::Rejected);
        });
    }

    // Rewrites the settings file; the next `abre` reads it.
    void defineIni(const std::string& processamento, bool empresaPropria = true) {
        std::string texto = "[Processamento]\nDirTemp=" + (pasta / "tmp").string() + "\n" +
                            processamento + "\n[SEFAZ]\nUF=SP\n" + iniSefaz_ +
                            "\n[DB]\nDatabase=" + (pasta / "FISCORA.FDB").string() +
                            "\nUser=SYSDBA\n";
        if (empresaPropria) {
            texto +=
                std::string("[Empresas]\nCNPJ0=") + kEmpresaPropria + "\nRazao0=Empresa Propria\n";
        }
        texto += iniSecoes_;
        preparaInstalacao(pasta, texto);
    }

    void abre() {
        dm = std::make_unique<ModuloDados>("/opt/fiscora/FiscoraT", pasta.caminho());
        dm->Usuario = "MARVANE";
        janela = std::make_unique<JanelaPrincipal>(*dm, prompt);
        ASSERT_TRUE(janela->inicia());
        janela->show();
        QApplication::processEvents();
    }

    // Closes the window as the user would (layouts stored) and lets go of it.
    void fecha() {
        janela->close();
        janela.reset();
        dm.reset();
    }

    // Writes the documents into "entrada" and files them with the page's run.
    void arquiva(const std::vector<std::pair<std::string, std::string>>& arquivos) {
        for (const auto& [nome, xml] : arquivos) pasta.escreve("entrada/" + nome, xml);
        PaginaProcessamento* proc = janela->paginaProcessamento();
        proc->edtDirProc().setCurrentText(QString::fromStdString((pasta / "entrada").string()));
        proc->btnProcArq().trigger();
    }

    // The NF-e page with the entry notes searched, as the user gets there.
    Grade& entradasPesquisadas() {
        janela->rdGrpTipoNfe->setCurrentIndex(0);
        janela->faixa().selecionaAba(QStringLiteral("NF-e"));
        QApplication::processEvents();
        janela->comando(QStringLiteral("btnPesqN"))->trigger();
        return *janela->grade("sfnetne");
    }

    // An NF-e issued today: into the own company (entry) or out of it (exit).
    gerador::DocumentoGerado nfe(std::uint32_t numero, bool entrada) {
        gerador::OpcoesNFe o;
        o.cnpjEmitente = entrada ? kFornecedorTeste : kEmpresaPropria;
        o.destinatario = entrada ? kEmpresaPropria : kClienteTeste;
        o.numero = numero;
        o.emissao = hoje();
        if (entrada) o.tipoOperacao = '1';
        return gerador.geraNFe(o);
    }

    Conexao& conexao() { return *dm->conexao; }

    PastaTemporaria pasta;
    std::unique_ptr<ModuloDados> dm;
    PromptJanela prompt;
    std::unique_ptr<JanelaPrincipal> janela;
    std::vector<CaixaVista> caixas;
    QMessageBox::StandardButton resposta = QMessageBox::Yes;
    std::function<int(QDialog&)> aoDialogo;
    gerador::GeradorDocumentos gerador{11};

private:
    std::string iniSefaz_;
    std::string iniSecoes_;
};

}  // namespace fiscora::teste
