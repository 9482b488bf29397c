/*
 * Looks up a CNPJ or a CPF on the Receita Federal's public pages in two calls over one web
 * session. Each lookup is a Definicao held as data: the form's field names, the result page's
 * labels, and the marker texts that turn a non-result page into a specific ErroCadastro.
 * ConsultaCnpj and ConsultaCpf differ only in the Definicao they pass and in how they copy labels
 * into their Dados struct. captcha() loads the query page, checks its form and image, keeps the
 * form's action and hidden fields in pendente_ and returns the image bytes. envia() then posts
 * those fields with the typed values, consumes pendente_, and either returns the result page's
 * text pieces or throws. Rotulos reads each label's values from those pieces, comparing everything
 * through chave().
 */
#include "portal/consulta_cadastro.h"

#include <algorithm>
#include <regex>

#include "core/datas.h"
#include "fiscal/chave_acesso.h"
#include "sefaz/cliente_soap.h"
#include "portal/pagina_html.h"

namespace fiscora {

// Only declared in the header; definicaoCnpj and definicaoCpf build the two instances as
// function-local statics, and ConsultaCadastro keeps a reference to one of them.
struct ConsultaCadastro::Definicao {
    // A text the registry writes on a page that is not a result: found
    // there, it is the lookup's failure, told in our own sentence.
    struct Marca {
        // Compared through chave() with the whole answer page, so letter case, accents and runs of
        // blanks do not matter.
        std::string_view marca;
        // The kind of ErroCadastro thrown when the mark is found, with `texto` as its message.
        FalhaCadastro falha;
        std::string_view texto;
    };

    std::string_view documento;  // "CNPJ", "CPF": how the messages name it
    std::string_view pagina;     // the query page, under the lookup's address
    // The input that takes the number; the form holding it is the one captcha() keeps, and its
    // presence on an answer page means the query page came back.
    std::string_view campoNumero;
    std::string_view campoData;  // empty: the form takes no date
    // The input for the typed captcha text; captcha() requires it in the form.
    std::string_view campoCaptcha;
    // The id attribute captcha() tries first when looking for the image.
    std::string_view idImagem;
    // Every label of the result page: each one ends the value before it.
    std::vector<std::string_view> rotulos;
    // Those read into the result; a page without all of them is no result.
    std::vector<std::string_view> rotulosLidos;
    // Checked in order by envia; the first one found decides the failure.
    std::vector<Marca> marcas;
};

namespace {

// Used only when the configuration leaves the address empty; each Definicao's `pagina` is joined
// under it.
constexpr const char* kEnderecoCnpj = "https://solucoes.receita.fazenda.gov.br/Servicos/cnpjreva";
constexpr const char* kEnderecoCpf =
    "https://servicos.receita.fazenda.gov.br/Servicos/CPF/ConsultaSituacao";

// Closes every "page changed" message.
constexpr const char* kAtualizar = " A consulta precisa ser atualizada no Fiscora.";

// The receipt's labels, with the field each fills.
struct CampoCnpj {
    std::string_view rotulo;
    // A pointer to member, so one loop fills every field from its label.
    std::string DadosCnpj::*campo;
};
constexpr std::string_view kRotuloInscricao = "NÚMERO DE INSCRIÇÃO";  // number, then the type
constexpr std::string_view kRotuloSecundarias =
    "CÓDIGO E DESCRIÇÃO DAS ATIVIDADES ECONÔMICAS SECUNDÁRIAS";
// Each label gives only its first value. A label matches a piece only when the key is equal or is
// followed by a colon, so "NÚMERO" does not pick up the piece "NÚMERO DE INSCRIÇÃO".
const CampoCnpj kCamposCnpj[] = {
    {"NOME EMPRESARIAL", &DadosCnpj::razaoSocial},
    {"DATA DE ABERTURA", &DadosCnpj::abertura},
    {"TÍTULO DO ESTABELECIMENTO (NOME DE FANTASIA)", &DadosCnpj::fantasia},
    {"LOGRADOURO", &DadosCnpj::endereco},
    {"NÚMERO", &DadosCnpj::numero},
    {"COMPLEMENTO", &DadosCnpj::complemento},
    {"CEP", &DadosCnpj::cep},
    {"BAIRRO/DISTRITO", &DadosCnpj::bairro},
    {"MUNICÍPIO", &DadosCnpj::cidade},
    {"UF", &DadosCnpj::uf},
    {"SITUAÇÃO CADASTRAL", &DadosCnpj::situacao},
    {"CÓDIGO E DESCRIÇÃO DA ATIVIDADE ECONÔMICA PRINCIPAL", &DadosCnpj::cnaePrincipal},
};
// Labels of the receipt that nothing here reads.
constexpr std::string_view kOutrosRotulosCnpj[] = {
    "COMPROVANTE DE INSCRIÇÃO E DE SITUAÇÃO CADASTRAL",
    "PORTE",
    "CÓDIGO E DESCRIÇÃO DA NATUREZA JURÍDICA",
    "ENDEREÇO ELETRÔNICO",
    "TELEFONE",
    "ENTE FEDERATIVO RESPONSÁVEL (EFR)",
    "DATA DA SITUAÇÃO CADASTRAL",
    "MOTIVO DE SITUAÇÃO CADASTRAL",
    "SITUAÇÃO ESPECIAL",
    "DATA DA SITUAÇÃO ESPECIAL",
};

// The CPF receipt's counterpart of CampoCnpj.
struct CampoCpf {
    std::string_view rotulo;
    std::string DadosCpf::*campo;
};
constexpr std::string_view kRotuloEmissao = "Comprovante emitido às";  // time, "do dia", date
// Read like the CNPJ fields: each label's first value.
const CampoCpf kCamposCpf[] = {
    {"Nome", &DadosCpf::nome},
    {"Situação Cadastral", &DadosCpf::situacao},
    {"Código de controle do comprovante", &DadosCpf::codigoControle},
    {"Digito Verificador", &DadosCpf::digitoVerificador},
};
// Listed only so they end the value before them, as in Rotulos::valores.
constexpr std::string_view kOutrosRotulosCpf[] = {"Nº do CPF", "Data de Nascimento",
                                                  "Data da Inscrição"};

// Any of these on a page that is not a result means the page refused the typed captcha.
constexpr std::string_view kMarcasCaptcha[] = {"caracteres da imagem", "caracteres digitados",
                                               "texto da imagem"};
constexpr std::string_view kCaptchaRecusado =
    "O texto digitado não confere com o da imagem (captcha).";

// One Marca per text, all of kind Captcha with one message; both definitions place them before
// their own marks.
std::vector<ConsultaCadastro::Definicao::Marca> marcasCaptcha() {
    std::vector<ConsultaCadastro::Definicao::Marca> r;
    for (const std::string_view m : kMarcasCaptcha) {
        r.push_back({m, FalhaCadastro::Captcha, kCaptchaRecusado});
    }
    return r;
}

// Built on first call. rotulosLidos lists the inscription and secondary-activity labels first,
// then the receipt fields, and that order is the order of the missing labels in envia's message.
const ConsultaCadastro::Definicao& definicaoCnpj() {
    static const ConsultaCadastro::Definicao d = [] {
        // The CNPJ form takes no date, so campoData is empty and both captcha() and envia skip it.
        ConsultaCadastro::Definicao r{"CNPJ",
                                      "Cnpjreva_Solicitacao.asp",
                                      "cnpj",
                                      "",
                                      "txtTexto_captcha_serpro_gov_br",
                                      "imgCaptcha",
                                      {},
                                      {},
                                      marcasCaptcha()};
        r.rotulosLidos = {kRotuloInscricao, kRotuloSecundarias};
        for (const CampoCnpj& c : kCamposCnpj) r.rotulosLidos.push_back(c.rotulo);
        r.rotulos = r.rotulosLidos;
        for (const std::string_view o : kOutrosRotulosCnpj) r.rotulos.push_back(o);
        r.marcas.push_back({"não existe no cadastro de pessoas jurídicas",
                            FalhaCadastro::NaoEncontrado,
                            "CNPJ não encontrado no cadastro da Receita Federal."});
        return r;
    }();
    return d;
}

const ConsultaCadastro::Definicao& definicaoCpf() {
    // Built once like the CNPJ definition; the date field is required here.
    static const ConsultaCadastro::Definicao d = [] {
        ConsultaCadastro::Definicao r{"CPF",
                                      "ConsultaPublica.asp",
                                      "txtCPF",
                                      "txtDataNascimento",
                                      "txtTexto_captcha_serpro_gov_br",
                                      "imgCaptcha",
                                      {},
                                      {},
                                      marcasCaptcha()};
        r.rotulosLidos = {kRotuloEmissao};
        for (const CampoCpf& c : kCamposCpf) r.rotulosLidos.push_back(c.rotulo);
        r.rotulos = r.rotulosLidos;
        for (const std::string_view o : kOutrosRotulosCpf) r.rotulos.push_back(o);
        r.marcas.push_back({"não encontrado na base", FalhaCadastro::NaoEncontrado,
                            "CPF não encontrado no cadastro da Receita Federal."});
        // Checked after the captcha and not-found marks, so a page holding two of them reports the
        // earlier one.
        r.marcas.push_back({"divergente", FalhaCadastro::Recusada,
                            "A data de nascimento informada não confere com a do cadastro "
                            "da Receita Federal."});
        return r;
    }();
    return d;
}

// Labels and messages compared as a person reads them: letter case,
// accents, runs of blanks and a closing colon make no difference.
std::string chave(std::string_view texto) {
    // Example: "  Nome :" skips the leading blanks, gives "NOME", a single blank and ":", and the
    // closing loop drops ":" and the blank, leaving "NOME".
    std::string r;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const auto c = static_cast<unsigned char>(texto[i]);
        // 0xC3 leads the two-byte UTF-8 form of U+00C0 to U+00FF, whose second byte is 0x80 to
        // 0xBF; clearing bit 0x20 folds 0xA0-0xBF onto 0x80-0x9F so both cases share one entry.
        if (c == 0xC3 && i + 1 < texto.size()) {
            // Latin-1's letters in UTF-8: U+00C0 to U+00FF.
            const auto l = static_cast<unsigned char>(texto[i + 1]) & 0xDF;  // upper case
            // 32 entries indexed by the folded byte minus 0x80.
            const char* const kBase = "AAAAAAACEEEEIIII?NOOOOO?OUUUUY??";
            // A '?' entry leaves the pair untouched: the lead byte is pushed below and the next
            // byte on the next turn.
            if (l >= 0x80 && l <= 0x9F && kBase[l - 0x80] != '?') {
                r.push_back(kBase[l - 0x80]);
                ++i;
                continue;
            }
        }
        // Any run of blanks becomes one space, and blanks before the first character are dropped
        // because `r` is still empty.
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!r.empty() && r.back() != ' ') r.push_back(' ');
            continue;
        }
        // Only ASCII letters are upper-cased here; other bytes are copied.
        r.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c));
    }
    while (!r.empty() && (r.back() == ' ' || r.back() == ':')) r.pop_back();
    return r;
}

// Empty text gives false; valores drops empty values on its own.
bool soAsteriscos(std::string_view texto) {
    return !texto.empty() && texto.find_first_not_of('*') == std::string_view::npos;
}

// The result page's text pieces by label: a label's values are the pieces
// after it up to the next label (or, written "Label: value" in one piece,
// what follows its colon). The registry writes "********" for an empty
// field: that is no value.
class Rotulos {
public:
    // Keys are computed once for the labels and the pieces. `textos` is held by reference and must
    // outlive this object.
    Rotulos(const std::vector<std::string>& textos, const std::vector<std::string_view>& rotulos)
        : textos_(textos) {
        for (const std::string_view r : rotulos) rotulos_.push_back(chave(r));
        for (const std::string& t : textos_) chaves_.push_back(chave(t));
    }

    // True when some piece is the label, or starts with the label followed by a colon.
    bool tem(std::string_view rotulo) const { return posicao(chave(rotulo)).has_value(); }

    // Only the first piece matching the label is used. Example: pieces "NOME EMPRESARIAL", "X",
    // "LOGRADOURO" give {"X"} for the first label because "LOGRADOURO" is itself a label.
    std::vector<std::string> valores(std::string_view rotulo) const {
        std::vector<std::string> r;
        const std::string k = chave(rotulo);
        const auto i = posicao(k);
        if (!i) return r;
        // The piece holds more than the label, so it is the "Label: value" form, and what follows
        // its colon is the first value.
        if (chaves_[*i] != k) {
            const std::string& t = textos_[*i];
            r.push_back(aparado(std::string_view(t).substr(t.find(':') + 1)));
        }
        // Stops at any label of the Definicao, read or not, which is why the unread labels are
        // listed.
        for (std::size_t j = *i + 1; j < textos_.size() && !ehRotulo(j); ++j) {
            r.push_back(textos_[j]);
        }
        // Filtered after collecting, so "********" and empty pieces are skipped without ending the
        // run.
        r.erase(std::remove_if(r.begin(), r.end(),
                               [](const std::string& v) { return v.empty() || soAsteriscos(v); }),
                r.end());
        return r;
    }

    // The first value, or empty when the label is missing or all its values were dropped.
    std::string valor(std::string_view rotulo) const {
        const auto v = valores(rotulo);
        return v.empty() ? std::string() : v.front();
    }

private:
    // Trims spaces only, not tabs.
    static std::string aparado(std::string_view t) {
        while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
        while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
        return std::string(t);
    }

    // Works on keys. Example: key "NOME: X" matches label "NOME"; key "NOME X" does not.
    static bool comeca(const std::string& texto, const std::string& rotulo) {
        return texto == rotulo ||
               (texto.size() > rotulo.size() && texto.compare(0, rotulo.size(), rotulo) == 0 &&
                texto[rotulo.size()] == ':');
    }

    // The first matching piece wins; later repeats of a label are never read.
    std::optional<std::size_t> posicao(const std::string& rotulo) const {
        for (std::size_t i = 0; i < chaves_.size(); ++i) {
            if (comeca(chaves_[i], rotulo)) return i;
        }
        return std::nullopt;
    }

    bool ehRotulo(std::size_t i) const {
        return std::any_of(rotulos_.begin(), rotulos_.end(),
                           [&](const std::string& r) { return comeca(chaves_[i], r); });
    }

    // A reference to the caller's pieces; nothing is copied.
    const std::vector<std::string>& textos_;
    std::vector<std::string> rotulos_;
    std::vector<std::string> chaves_;
};

// The PNG, JPEG and GIF signatures; an HTML error page or an empty body fails here.
bool ehImagem(std::string_view b) {
    return b.starts_with("\x89PNG\r\n\x1A\n") || b.starts_with("\xFF\xD8\xFF") ||
           b.starts_with("GIF8");
}

// Builds the message for a query page that lacks what captcha() needs.
std::string paginaMudou(const ConsultaCadastro::Definicao& d, const std::string& oQue) {
    return "A página de consulta de " + std::string(d.documento) +
           " da Receita Federal mudou: " + oQue + "." + kAtualizar;
}

// Any status other than 200 becomes a Comunicacao failure naming the status and the address as
// enderecoParaLog shows it.
RespostaWeb exigeOk(RespostaWeb resposta, const ConsultaCadastro::Definicao& d) {
    if (resposta.status != 200) {
        throw ErroCadastro(
            FalhaCadastro::Comunicacao,
            "A consulta de " + std::string(d.documento) + " da Receita Federal respondeu HTTP " +
                std::to_string(resposta.status) + " (" + enderecoParaLog(resposta.endereco) + ").");
    }
    return resposta;
}

// Runs one request; an ErroWeb becomes a Comunicacao ErroCadastro with the same text.
template <typename Acesso>
RespostaWeb acessa(const ConsultaCadastro::Definicao& d, Acesso acesso) {
    try {
        return exigeOk(acesso(), d);
    } catch (const ErroWeb& e) {
        throw ErroCadastro(FalhaCadastro::Comunicacao, e.what());
    }
}

// The check digit of a CNPJ's first 12 or 13 characters: the access key's
// modulo 11 with the weights 2 to 9 from the right, and zeros in front
// weigh nothing, so the key's own computation serves.
std::optional<char> digitoCnpj(std::string_view base) {
    // Pads the base with leading zeros to the key's length less its check digit; those zeros add
    // nothing to the weighted sum.
    return digitoVerificadorChave(std::string(kTamanhoChave - 1 - base.size(), '0') +
                                  std::string(base));
}

// Weights run from base.size()+1 down to 2. Example: "111111111" sums 54, 54 % 11 = 10, so the
// digit is 11 - 10 = 1.
int digitoCpf(std::string_view base) {
    int soma = 0;
    int peso = static_cast<int>(base.size()) + 1;
    for (const char c : base) soma += (c - '0') * peso--;
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

// Drops dots, slashes, hyphens, spaces and tabs, and upper-cases ASCII letters, so "12.abc.../..."
// is checked in capitals.
std::string semPontuacao(std::string_view texto) {
    std::string r;
    for (const char c : texto) {
        if (c == '.' || c == '/' || c == '-' || c == ' ' || c == '\t') continue;
        r.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c);
    }
    return r;
}

// "10:38:55", "do dia", "05/08/2021", ...: the date and the time of the
// receipt, or the pieces as they stand when the page writes them otherwise.
std::string emissaoDe(const std::vector<std::string>& pecas) {
    // Each piece is searched, not matched whole, so text around the date or the time is allowed.
    static const std::regex kData(R"(\d{2}/\d{2}/\d{4})");
    static const std::regex kHora(R"(\d{2}:\d{2}:\d{2})");
    std::string data;
    std::string hora;
    std::string junto;
    for (const std::string& p : pecas) {
        std::smatch m;
        // Keeps the first date and the first time found across the pieces.
        if (data.empty() && std::regex_search(p, m, kData)) data = m.str();
        if (hora.empty() && std::regex_search(p, m, kHora)) hora = m.str();
        junto += (junto.empty() ? "" : " ") + p;
    }
    // When either one is missing, the pieces are joined with single blanks as the page gave them.
    if (data.empty() || hora.empty()) return junto;
    return data + " " + hora;
}

}  // namespace

// An empty configured address falls back to the default constant.
EnderecosCadastro enderecosCadastro(const ConfigWebServices& webServices) {
    return {webServices.ConsultaCNPJ.empty() ? kEnderecoCnpj : webServices.ConsultaCNPJ,
            webServices.ConsultaCPF.empty() ? kEnderecoCpf : webServices.ConsultaCPF};
}

// Requires 14 characters after semPontuacao: any of the first twelve may be a digit or an
// upper-case letter, and the last two must be digits.
std::string cnpjParaConsulta(std::string_view cnpj) {
    const std::string r = semPontuacao(cnpj);
    bool formato = r.size() == 14;
    for (std::size_t i = 0; formato && i < r.size(); ++i) {
        const bool digito = r[i] >= '0' && r[i] <= '9';
        formato = digito || (i < 12 && r[i] >= 'A' && r[i] <= 'Z');
    }
    // Each check digit covers everything before it: position 12 the first twelve characters,
    // position 13 the first thirteen.
    if (!formato || digitoCnpj(std::string_view(r).substr(0, 12)) != r[12] ||
        digitoCnpj(std::string_view(r).substr(0, 13)) != r[13]) {
        // Only the first 30 bytes of the input are quoted in the message.
        throw ErroCadastro(FalhaCadastro::Numero, "CNPJ inválido: \"" +
                                                      std::string(cnpj.substr(0, 30)) +
                                                      "\" (dígitos verificadores não conferem).");
    }
    return r;
}

std::string cpfParaConsulta(std::string_view cpf) {
    const std::string r = semPontuacao(cpf);
    // Example: "111.111.111-11" passes both digit checks (54 % 11 and 65 % 11 are both 10, giving
    // 1), so the all-equal test is what rejects it.
    const bool formato = r.size() == 11 && std::all_of(r.begin(), r.end(),
                                                       [](char c) { return c >= '0' && c <= '9'; });
    // Eleven equal digits pass the check and are no CPF.
    if (!formato || r.find_first_not_of(r[0]) == std::string::npos ||
        digitoCpf(std::string_view(r).substr(0, 9)) != r[9] - '0' ||
        digitoCpf(std::string_view(r).substr(0, 10)) != r[10] - '0') {
        throw ErroCadastro(FalhaCadastro::Numero, "CPF inválido: \"" +
                                                      std::string(cpf.substr(0, 30)) +
                                                      "\" (dígitos verificadores não conferem).");
    }
    return r;
}

// Keeps references to the caller's session and to a static Definicao; neither is owned.
ConsultaCadastro::ConsultaCadastro(SessaoWeb& sessao, std::string endereco,
                                   const Definicao& definicao)
    : sessao_(sessao), endereco_(std::move(endereco)), definicao_(definicao) {}

ConsultaCadastro::~ConsultaCadastro() = default;

// Any earlier pending form is dropped first, so a failure below leaves no form to send.
std::string ConsultaCadastro::captcha() {
    const Definicao& d = definicao_;
    pendente_.reset();
    const std::string enderecoPagina = juntaEndereco(endereco_, d.pagina);
    // Goes through the caller's session, so its cookies tie the image to this form.
    const RespostaWeb pagina = acessa(d, [&] { return sessao_.obtem(enderecoPagina); });
    const PaginaHtml html = lePaginaHtml(pagina.textoUtf8());

    // The form is chosen by the number field; a page without it is reported as changed, not as an
    // empty result.
    const FormularioHtml* formulario = html.formularioComCampo(d.campoNumero);
    if (formulario == nullptr) {
        throw ErroCadastro(FalhaCadastro::PaginaMudou,
                           paginaMudou(d, "não tem mais o formulário com o campo \"" +
                                              std::string(d.campoNumero) + "\""));
    }
    // The date field is checked only when the Definicao has one.
    for (const std::string_view campo : {d.campoCaptcha, d.campoData}) {
        if (!campo.empty() && !formulario->temCampo(campo)) {
            throw ErroCadastro(
                FalhaCadastro::PaginaMudou,
                paginaMudou(d, "o formulário não tem mais o campo \"" + std::string(campo) + "\""));
        }
    }

    // The image by its id; failing that, the one whose address names the captcha.
    auto imagem = std::find_if(html.imagens.begin(), html.imagens.end(), [&](const ImagemHtml& i) {
        // An image with the right id but no source is skipped.
        return i.id == d.idImagem && !i.fonte.empty();
    });
    if (imagem == html.imagens.end()) {
        // The fallback compares the chave of the first 200 bytes of each source, so "captcha" in
        // any case matches.
        imagem = std::find_if(html.imagens.begin(), html.imagens.end(), [](const ImagemHtml& i) {
            return chave(std::string_view(i.fonte).substr(0, 200)).find("CAPTCHA") !=
                   std::string::npos;
        });
    }
    if (imagem == html.imagens.end()) {
        throw ErroCadastro(FalhaCadastro::PaginaMudou,
                           paginaMudou(d, "não tem mais a imagem do captcha"));
    }

    std::string bytes;
    // A data: source is decoded in place; a failed decode leaves the bytes empty and ehImagem
    // rejects them.
    if (imagem->fonte.starts_with("data:")) {
        bytes = bytesDeImagemEmbutida(imagem->fonte).value_or("");
    } else {
        // Relative sources resolve against the address the page answered from and are fetched over
        // the same session.
        const std::string endereco = resolveEndereco(pagina.endereco, imagem->fonte);
        bytes = acessa(d, [&] { return sessao_.obtem(endereco); }).corpo;
    }
    if (!ehImagem(bytes)) {
        throw ErroCadastro(FalhaCadastro::PaginaMudou,
                           paginaMudou(d, "a imagem do captcha não veio como uma imagem"));
    }

    // Set only after every check passed. An empty action posts back to the page's own address.
    pendente_ =
        Formulario{formulario->acao.empty() ? pagina.endereco
                                            : resolveEndereco(pagina.endereco, formulario->acao),
                   formulario->ocultos};
    return bytes;
}

std::vector<std::string> ConsultaCadastro::envia(const std::string& numero, const std::string& data,
                                                 std::string_view textoCaptcha) {
    const Definicao& d = definicao_;
    std::string captcha(textoCaptcha);
    // An all-blank text becomes empty here and is refused next.
    captcha.erase(0, captcha.find_first_not_of(" \t"));
    captcha.erase(captcha.find_last_not_of(" \t") + 1);
    if (captcha.empty()) {
        throw ErroCadastro(FalhaCadastro::Captcha, "É necessário digitar o captcha.");
    }
    if (!pendente_) {
        throw ErroCadastro(FalhaCadastro::Captcha,
                           "Não há captcha em aberto: obtenha uma nova imagem antes de consultar.");
    }
    // A captcha answers one query, whatever the answer.
    const Formulario formulario = std::move(*pendente_);
    // Consumed before sending, so a failed send still requires a new captcha() call.
    pendente_.reset();

    CamposFormulario campos;
    const std::vector<std::pair<std::string_view, std::string>> digitados = {
        {d.campoNumero, numero}, {d.campoData, data}, {d.campoCaptcha, captcha}};
    // Hidden fields are sent as the page gave them, except those whose names the typed fields take
    // over.
    for (const auto& [nome, valor] : formulario.ocultos) {
        const bool substituido = std::any_of(digitados.begin(), digitados.end(),
                                             [&](const auto& c) { return c.first == nome; });
        if (!substituido) campos.emplace_back(nome, valor);
    }
    // An empty name (CNPJ's date field) is not sent.
    for (const auto& [nome, valor] : digitados) {
        if (!nome.empty()) campos.emplace_back(std::string(nome), valor);
    }
    const RespostaWeb resposta =
        acessa(d, [&] { return sessao_.enviaFormulario(formulario.acao, campos); });
    PaginaHtml html = lePaginaHtml(resposta.textoUtf8());

    const Rotulos rotulos(html.textos, d.rotulos);
    std::vector<std::string> faltam;
    for (const std::string_view r : d.rotulosLidos) {
        if (!rotulos.tem(r)) faltam.emplace_back(r);
    }
    // Every read label was found: the pieces go back for the caller's own Rotulos.
    if (faltam.empty()) return std::move(html.textos);

    std::string tudo;
    // Marks are searched only when some label is missing, over all piece keys joined by single
    // blanks.
    for (const std::string& t : html.textos) tudo += chave(t) + " ";
    for (const Definicao::Marca& m : d.marcas) {
        if (tudo.find(chave(m.marca)) != std::string::npos) {
            throw ErroCadastro(m.falha, std::string(m.texto));
        }
    }
    // Some labels present but not all means the result page itself changed.
    if (faltam.size() < d.rotulosLidos.size()) {
        std::string lista;
        for (const std::string& f : faltam) lista += (lista.empty() ? "" : ", ") + f;
        throw ErroCadastro(FalhaCadastro::PaginaMudou,
                           "A página de resultado da consulta de " + std::string(d.documento) +
                               " da Receita Federal mudou: faltam os campos " + lista + "." +
                               kAtualizar);
    }
    // Reached only with none of the read labels; the query form coming back means the captcha was
    // not accepted.
    if (html.formularioComCampo(d.campoNumero) != nullptr) {
        throw ErroCadastro(FalhaCadastro::Captcha,
                           "A Receita Federal devolveu a página de consulta sem resultado; "
                           "confira o texto da imagem (captcha).");
    }
    // No labels, no known mark and no form: the answer is not reported as an empty result.
    throw ErroCadastro(FalhaCadastro::PaginaMudou,
                       "A Receita Federal respondeu à consulta de " + std::string(d.documento) +
                           " com uma página que o Fiscora não reconhece (sem os campos do "
                           "resultado nem uma mensagem conhecida)." +
                           kAtualizar);
}

ConsultaCnpj::ConsultaCnpj(SessaoWeb& sessao, std::string endereco)
    : ConsultaCadastro(sessao, std::move(endereco), definicaoCnpj()) {}

// The number is checked and normalised before any request, so a bad CNPJ still leaves the pending
// captcha unused.
DadosCnpj ConsultaCnpj::consultaCnpj(std::string_view cnpj, std::string_view textoCaptcha) {
    const std::vector<std::string> textos = envia(cnpjParaConsulta(cnpj), "", textoCaptcha);
    const Rotulos rotulos(textos, definicaoCnpj().rotulos);
    DadosCnpj dados;
    const auto inscricao = rotulos.valores(kRotuloInscricao);
    // The inscription label's first value is the number and its second the type; a page with only
    // the number leaves `tipo` empty.
    if (inscricao.size() > 1) dados.tipo = inscricao[1];
    for (const CampoCnpj& c : kCamposCnpj) dados.*c.campo = rotulos.valor(c.rotulo);
    // Every value up to the next label, one activity per piece.
    dados.cnaeOutros = rotulos.valores(kRotuloSecundarias);
    return dados;
}

ConsultaCpf::ConsultaCpf(SessaoWeb& sessao, std::string endereco)
    : ConsultaCadastro(sessao, std::move(endereco), definicaoCpf()) {}

DadosCpf ConsultaCpf::consultaCpf(std::string_view cpf, std::string_view dataNascimento,
                                  std::string_view textoCaptcha) {
    const std::string numero = cpfParaConsulta(cpf);
    // The date is checked before sending and passed on as formataData writes it.
    const auto data = leData(dataNascimento);
    if (!data) {
        throw ErroCadastro(
            FalhaCadastro::Numero,
            "Data de nascimento inválida: \"" + std::string(dataNascimento.substr(0, 20)) + "\".");
    }
    const std::vector<std::string> textos = envia(numero, formataData(*data), textoCaptcha);
    const Rotulos rotulos(textos, definicaoCpf().rotulos);
    DadosCpf dados;
    for (const CampoCpf& c : kCamposCpf) dados.*c.campo = rotulos.valor(c.rotulo);
    // Every piece after the emission label goes to emissaoDe, which picks out the date and the
    // time.
    dados.emissao = emissaoDe(rotulos.valores(kRotuloEmissao));
    return dados;
}

}  // namespace fiscora
