#pragma once
// Our stand-in for the Receita Federal's public CNPJ and CPF lookups: an
// HTTPS server on 127.0.0.1 (ephemeral port, the test PKI's server
// certificate, no client certificate asked: the pages are public). The
// first page gives a session cookie; each captcha belongs to its session,
// is a small real PNG whose text the test can ask for, and answers one form.
//
// CNPJ, under /Servicos/cnpjreva, in ISO-8859-1 as the real site writes:
// Cnpjreva_Solicitacao.asp (the form, the captcha linked),
// captcha/gerarCaptcha.asp (a new captcha for the session), valida.asp (the
// form: the error page for a wrong captcha, the not-found page, or a
// redirect to Cnpjreva_Comprovante.asp, the receipt).
// CPF, under /Servicos/CPF/ConsultaSituacao, in UTF-8: ConsultaPublica.asp
// (the form, a new captcha embedded as a data: image),
// ConsultaPublicaExibir.asp (the form: wrong captcha, not found, a birth
// date that differs, or the receipt).

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/configuracao.h"
#include "servidor_https_teste.h"
#include "portal/consulta_cadastro.h"

namespace httplib {
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

namespace fiscora::teste {

// How the registry's pages may have changed since the client was written.
enum class MudancaCadastro {
    Nenhuma,
    FormularioSemCampo,   // the query pages' number field is renamed
    ResultadoSemRotulos,  // the receipts name "NOME EMPRESARIAL" and "Nome" otherwise
    PaginaDesconhecida,   // every form is answered with a maintenance page
};

class ServidorCadastroTeste {
public:
    ServidorCadastroTeste();
    ServidorCadastroTeste(const ServidorCadastroTeste&) = delete;
    ServidorCadastroTeste& operator=(const ServidorCadastroTeste&) = delete;
    ~ServidorCadastroTeste();

    // The settings that send both lookups here and trust the test CA:
    // ConsultaCNPJ, ConsultaCPF and CAFile.
    ConfigWebServices enderecos() const;

    // A number the registry knows (CNPJ as 14 characters, CPF as 11 digits)
    // and what its receipt shows; a CPF also with its birth date.
    void cnpj(const std::string& cnpj, DadosCnpj dados);
    void cpf(const std::string& cpf, const std::string& nascimento, DadosCpf dados);

    // The text of the last captcha given out, and how many were.
    std::string captchaAtual() const;
    int captchasEmitidos() const;
    // The fields of the last form received.
    std::map<std::string, std::string> ultimoFormulario() const;

    void mudanca(MudancaCadastro mudanca);

    // The image of a captcha: a PNG whose pixels follow its text.
    static std::string pngCaptcha(std::string_view texto);

private:
    struct Sessao {
        std::string captcha;  // empty once answered
        std::string cnpj;     // the receipt the redirect leads to
    };
    // The request's session, made (and its cookie set) when it has none.
    Sessao& sessao(const httplib::Request& req, httplib::Response& res);
    std::string novoCaptcha(Sessao& s);
    bool confereCaptcha(Sessao& s, const std::string& digitado);

    void paginaCnpj(const httplib::Request& req, httplib::Response& res);
    void imagemCnpj(const httplib::Request& req, httplib::Response& res);
    void formularioCnpj(const httplib::Request& req, httplib::Response& res);
    void comprovanteCnpj(const httplib::Request& req, httplib::Response& res);
    void paginaCpf(const httplib::Request& req, httplib::Response& res);
    void formularioCpf(const httplib::Request& req, httplib::Response& res);

    struct CpfServido {
        std::string nascimento;
        DadosCpf dados;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Sessao> sessoes_;
    std::map<std::string, DadosCnpj> cnpjs_;
    std::map<std::string, CpfServido> cpfs_;
    std::map<std::string, std::string> ultimoFormulario_;
    std::string captchaAtual_;
    int captchas_ = 0;
    int proximaSessao_ = 1;
    MudancaCadastro mudanca_ = MudancaCadastro::Nenhuma;
    // Last, so that it stops serving before the pages' state goes.
    ServidorHttpsTeste https_;
};

// The registry's data of the tests' company and person, as their receipts
// show them.
DadosCnpj empresa();
DadosCpf pessoa();

}  // namespace fiscora::teste
