#pragma once
// The "TfrmDEdA_ConsultaCnpjCpf" window, the registry lookup: an entity's CNPJ or CPF looked up in
// the Receita Federal's public pages. Each page (CNPJ, CPF) opens on its captcha step, with the
// picture fetched when the window shows; "Consultar" (or Enter) sends the number and the typed
// captcha and, when the registry answers, moves to the data step with what its receipt shows. A
// failure is told and a new captcha fetched.

#include <QDialog>
#include <map>
#include <memory>
#include <string>

#include "core/configuracao.h"
#include "core/prompt.h"
#include "portal/consulta_cadastro.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QTabWidget;

namespace fiscora {

class Grade;
class PromptJanela;

class JanelaConsultaCadastro final : public QDialog {
    Q_OBJECT
public:
    enum Pagina { Cnpj = 0, Cpf = 1 };
    enum Etapa { EtapaCaptcha = 0, EtapaDados = 1 };

    // The registry's addresses, CA file and proxy from the settings.
    JanelaConsultaCadastro(const Configuracao& config, Prompt& prompt, QWidget* pai = nullptr);
    ~JanelaConsultaCadastro() override;

    // The entity's number: fewer than 12 characters is a CPF and opens the
    // CPF page; otherwise the CNPJ page.
    void defineDocumento(const std::string& numero);

    // "Atualizar Captcha": a new picture on the page in view, its field
    // cleared and focused (and the page back on its captcha step).
    void atualizaCaptcha();
    // "Consultar".
    void consulta();

    Pagina pagina() const;
    Etapa etapa() const;
    QTabWidget& pgcConsulta() { return *paginas_; }
    QLineEdit& edtCNPJ() { return *cnpj_.numero; }
    QLineEdit& edtCPF() { return *cpf_.numero; }
    QLineEdit& edtNascimento() { return *nascimento_; }
    // The captcha field and picture of the page in view.
    QLineEdit& edtCaptcha();
    QLabel& imgCaptcha();
    // A field of the data step of the page in view, by its caption
    // ("Razão Social", "Nome", ...); "CNAE (outros)" is the list.
    QLineEdit& campo(const QString& rotulo);
    QListWidget& lstCnaeOutros() { return *cnaeOutros_; }

protected:
    void showEvent(QShowEvent* evento) override;

private:
    struct PaginaConsulta {
        QLineEdit* numero = nullptr;
        QLineEdit* captcha = nullptr;
        QLabel* imagem = nullptr;
        QStackedWidget* etapas = nullptr;
        std::map<QString, QLineEdit*> campos;
        ConsultaCadastro* consulta = nullptr;
        const char* falha = "";  // the message's first line
    };

    PaginaConsulta& atual();
    QWidget* montaPagina(PaginaConsulta& p, const QString& nome, QWidget* dados);
    QWidget* montaDadosCnpj();
    QWidget* montaDadosCpf();
    void preenche(const DadosCnpj& dados);
    void preenche(const DadosCpf& dados);
    void falhou(const std::exception& erro);

    Prompt& prompt_;
    std::unique_ptr<SessaoWeb> sessao_;
    std::unique_ptr<ConsultaCnpj> consultaCnpj_;
    std::unique_ptr<ConsultaCpf> consultaCpf_;
    QTabWidget* paginas_;
    PaginaConsulta cnpj_;
    PaginaConsulta cpf_;
    QLineEdit* nascimento_ = nullptr;
    QListWidget* cnaeOutros_ = nullptr;
    bool mostrada_ = false;
};

// "Consultar CPF/CNPJ" of the entities grid (btnEntidadeConsultaCNPJClick):
// the focused entity's number in the lookup window, or "Nenhum registro
// selecionado." when no row is focused.
void consultaCnpjCpfDaEntidade(const Grade* entidades, const Configuracao& config,
                               PromptJanela& prompt, QWidget* pai);

}  // namespace fiscora
