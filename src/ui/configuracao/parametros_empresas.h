#pragma once
// The own companies (section Empresas) and each one's certificate (the
// Certificados keys CNPJ_C, CNPJ_P, CNPJ_D), with the section's own keys
// (default company, security library, certificates folder) beside them.

#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/configuracao.h"
#include "ui/configuracao/parametros_campo.h"
#include "ui/configuracao/parametros_certificado.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace fiscora {

class PromptJanela;

class PainelEmpresas final : public QWidget {
public:
    PainelEmpresas(ConfigCertificados& certificados, std::filesystem::path pastaPrograma,
                   PromptJanela& prompt, QWidget* pai = nullptr);

    void define(std::vector<EmpresaCertificado> empresas);
    // The list as it will be saved: CNPJs without punctuation. False, with
    // the reason, for a blank, malformed or repeated CNPJ or an unreadable
    // validity date. `semDigito` receives the CNPJs whose check digits do
    // not match, for the caller to confirm.
    bool empresas(std::vector<EmpresaCertificado>& saida, std::string& motivo,
                  std::vector<std::string>& semDigito) const;
    // The current list as edited, without checks.
    const std::vector<EmpresaCertificado>& atuais() const { return empresas_; }

    std::vector<EditorCampo>& editores() { return editores_; }

    QTableWidget* tabela() const { return tabela_; }
    void inclui();
    void exclui();
    void leCertificado();
    // Where "now" comes from when a certificate is checked (tests fix it).
    void defineRelogio(std::function<std::chrono::system_clock::time_point()> relogio) {
        relogio_ = std::move(relogio);
    }

private:
    void mostra(int linha);
    void alterou();
    void atualizaRotuloCertificado();
    void escolheArquivo();
    void trazParaPasta(EmpresaCertificado& empresa, LeituraEmpresa& leitura,
                       const std::filesystem::path& pasta);
    int libSSL() const;
    std::filesystem::path pastaCertificados() const;
    EmpresaCertificado* atual();

    PromptJanela& prompt_;
    std::filesystem::path pastaPrograma_;
    std::vector<EditorCampo> editores_;
    std::vector<EmpresaCertificado> empresas_;
    std::function<std::chrono::system_clock::time_point()> relogio_;
    QTableWidget* tabela_;
    QWidget* detalhe_;
    QLineEdit* edtCNPJ_;
    QLineEdit* edtRazao_;
    QLineEdit* edtCertificado_;
    QLineEdit* edtSenha_;
    QLineEdit* edtValidade_;
    QLabel* lblRotuloCertificado_;
    QLabel* lblCertificado_;
    bool carregando_ = false;
};

}  // namespace fiscora
