#pragma once
// The federal registry's public lookups of a CNPJ and of a CPF, read from its
// pages as a browser would: the query page gives the session cookie, the
// form and the captcha image; the form goes back with the number, the text
// of the captcha (and, for a CPF, the birth date); the answer is read by the
// labels of its fields. These are web pages, not a service, and the Receita
// Federal changes them without notice: a page without the form, the image or
// the labels read here is an error that says so, never an empty result.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/configuracao.h"
#include "portal/sessao_web.h"

namespace fiscora {

enum class FalhaCadastro {
    Numero,         // the CNPJ, the CPF or the birth date refused before sending
    Captcha,        // no captcha fetched, an empty text, or the text refused by the page
    NaoEncontrado,  // the registry does not know the number
    Recusada,       // the registry refused the lookup for another reason it gave
    PaginaMudou,    // a page without the form, the image or the labels read here
    Comunicacao,    // the server not reached, or an HTTP error
};

// The text is a Portuguese sentence fit for a message box.
class ErroCadastro : public std::runtime_error {
public:
    ErroCadastro(FalhaCadastro falha, const std::string& texto)
        : std::runtime_error(texto), falha_(falha) {}
    FalhaCadastro falha() const { return falha_; }

private:
    FalhaCadastro falha_;
};

// What the registry's CNPJ receipt shows, as it shows it.
struct DadosCnpj {
    std::string tipo;  // "MATRIZ" or "FILIAL"
    std::string razaoSocial;
    std::string abertura;  // "dd/mm/yyyy"
    std::string fantasia;
    std::string endereco;  // the street
    std::string numero;
    std::string complemento;
    std::string bairro;
    std::string cidade;
    std::string uf;
    std::string cep;
    std::string situacao;
    std::string cnaePrincipal;            // code and description
    std::vector<std::string> cnaeOutros;  // likewise, one per activity

    bool operator==(const DadosCnpj&) const = default;
};

// What the registry's CPF receipt shows.
struct DadosCpf {
    std::string nome;
    std::string situacao;
    std::string emissao;  // "dd/mm/yyyy hh:mm:ss" of the receipt
    std::string codigoControle;
    std::string digitoVerificador;

    bool operator==(const DadosCpf&) const = default;
};

// The lookups' addresses: WebServices/ConsultaCNPJ and ConsultaCPF, or the
// Receita Federal's own when they are empty.
struct EnderecosCadastro {
    std::string cnpj;
    std::string cpf;
};
EnderecosCadastro enderecosCadastro(const ConfigWebServices& webServices);

// The number as the registry takes it: punctuation and blanks dropped,
// letters upper-cased. Throws ErroCadastro(Numero) when the check digits do
// not match (a CNPJ may hold letters in its first twelve characters since
// 2026; a CPF is eleven digits).
std::string cnpjParaConsulta(std::string_view cnpj);
std::string cpfParaConsulta(std::string_view cpf);

// One lookup's pages over the caller's session (its cookies carry the
// captcha from the image to the form).
// captcha() must come before each consulta: every captcha answers one query.
class ConsultaCadastro {
public:
    struct Definicao;  // the pages of one lookup, held as data

    ConsultaCadastro(const ConsultaCadastro&) = delete;
    ConsultaCadastro& operator=(const ConsultaCadastro&) = delete;

    // Loads the query page and returns the bytes of its captcha image (PNG,
    // as the registry sends it; JPEG and GIF are taken too).
    std::string captcha();

protected:
    ConsultaCadastro(SessaoWeb& sessao, std::string endereco, const Definicao& definicao);
    ~ConsultaCadastro();

    // The pending form sent with the number (and date) and the captcha text;
    // the result page's text pieces once they hold every label the lookup
    // reads. Any other page throws ErroCadastro.
    std::vector<std::string> envia(const std::string& numero, const std::string& data,
                                   std::string_view textoCaptcha);

private:
    struct Formulario {
        std::string acao;
        CamposFormulario ocultos;
    };

    SessaoWeb& sessao_;
    std::string endereco_;
    const Definicao& definicao_;
    std::optional<Formulario> pendente_;  // the form of the last captcha, until sent
};

class ConsultaCnpj final : public ConsultaCadastro {
public:
    // `endereco`: enderecosCadastro(...).cnpj.
    ConsultaCnpj(SessaoWeb& sessao, std::string endereco);
    DadosCnpj consultaCnpj(std::string_view cnpj, std::string_view textoCaptcha);
};

class ConsultaCpf final : public ConsultaCadastro {
public:
    // `endereco`: enderecosCadastro(...).cpf.
    ConsultaCpf(SessaoWeb& sessao, std::string endereco);
    // `dataNascimento` as "dd/mm/yyyy".
    DadosCpf consultaCpf(std::string_view cpf, std::string_view dataNascimento,
                         std::string_view textoCaptcha);
};

}  // namespace fiscora
