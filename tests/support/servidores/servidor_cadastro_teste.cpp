/*
 * Imitates the public CNPJ and CPF lookups over HTTPS. The constructor registers six handlers on a
 * ServidorHttpsTeste and starts it. Every handler takes the one mutex, finds or makes the
 * request's session through its cookie, and reads or writes the maps that tests fill with cnpj()
 * and cpf(). A lookup goes from the form page to a captcha (a separate image for CNPJ, embedded
 * for CPF) and then to the posted form, which spends the captcha before it looks at the number; a
 * successful CNPJ post stores the number in the session and redirects to the receipt. mudanca_
 * renames the number field, relabels the name on receipts, or turns every form answer into a
 * maintenance page.
 */
#include "servidor_cadastro_teste.h"

#include <httplib.h>

#include <array>
#include <cstdint>
#include <stdexcept>

#include "pki_teste.h"

namespace fiscora::teste {
namespace {

// Name of the session cookie; sessao() reads it from requests and sets it on new sessions.
constexpr const char* kCookie = "ASPSESSIONIDQACRSTDA";
constexpr const char* kBaseCnpj = "/Servicos/cnpjreva/";
constexpr const char* kBaseCpf = "/Servicos/CPF/ConsultaSituacao/";
// The CNPJ pages are sent in this charset after latin1() converts them; the CPF pages stay in
// UTF-8.
constexpr const char* kLatin1 = "text/html; charset=iso-8859-1";
constexpr const char* kUtf8 = "text/html; charset=utf-8";

// The CNPJ pages go out as the real site sends them: ISO-8859-1.
std::string latin1(std::string_view utf8) {
    std::string r;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Only two-byte sequences led by 0xC2 or 0xC3 (U+0080 to U+00FF) are folded into one byte,
        // so the input must keep to Latin-1 characters. Example: "ã" is C3 A3, giving (0x03 << 6)
        // | 0x23 = 0xE3. Every other byte is copied unchanged.
        if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            r.push_back(static_cast<char>(((c & 0x03) << 6) |
                                          (static_cast<unsigned char>(utf8[++i]) & 0x3F)));
        } else {
            r.push_back(static_cast<char>(c));
        }
    }
    return r;
}

// Standard base64 with '=' padding, used to embed the CPF captcha as a data: URL. Example: "ab"
// (0x61 0x62) gives "YWI=".
std::string base64(std::string_view bytes) {
    static constexpr char kAlfabeto[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string r;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Bytes past the end read as zero, so the last group of 1 or 2 bytes can still be shifted
        // as a full 24-bit value.
        const auto byte = [&](std::size_t j) -> std::uint32_t {
            return j < bytes.size() ? static_cast<unsigned char>(bytes[j]) : 0U;
        };
        const std::uint32_t v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        r.push_back(kAlfabeto[(v >> 18) & 63]);
        r.push_back(kAlfabeto[(v >> 12) & 63]);
        // A group that ends early writes '=' in place of the characters its missing bytes would
        // have filled.
        r.push_back(i + 1 < bytes.size() ? kAlfabeto[(v >> 6) & 63] : '=');
        r.push_back(i + 2 < bytes.size() ? kAlfabeto[v & 63] : '=');
    }
    return r;
}

// The CRC-32 that PNG chunks carry. The table is built on the first call and kept in a
// function-local static.
std::uint32_t crc32(std::string_view dados) {
    static const auto kTabela = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // Reflected form of the CRC-32 polynomial, processed one bit at a time for each of the
            // 256 byte values.
            for (int k = 0; k < 8; ++k) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // The register starts at all ones and is inverted at the end, as PNG's CRC requires.
    std::uint32_t c = 0xFFFFFFFFU;
    for (const char b : dados) c = kTabela[(c ^ static_cast<unsigned char>(b)) & 0xFFU] ^ (c >> 8);
    return c ^ 0xFFFFFFFFU;
}

// Appends v as four bytes, most significant first, the byte order PNG uses. Example: 0x0102
// appends 00 00 01 02.
void grandeFim(std::string& s, std::uint32_t v) {
    for (int d = 24; d >= 0; d -= 8) s.push_back(static_cast<char>((v >> d) & 0xFFU));
}

// One PNG chunk: the length counts only the data, while the CRC covers type and data together.
std::string blocoPng(std::string_view tipo, std::string_view dados) {
    std::string r;
    grandeFim(r, static_cast<std::uint32_t>(dados.size()));
    std::string corpo(tipo);
    corpo += dados;
    r += corpo;
    grandeFim(r, crc32(corpo));
    return r;
}

// Formats a 14-character CNPJ as on the receipt, e.g. "12345678000195" becomes
// "12.345.678/0001-95"; any other length is returned as given.
std::string pontuado(const std::string& cnpj) {
    if (cnpj.size() != 14) return cnpj;
    return cnpj.substr(0, 2) + "." + cnpj.substr(2, 3) + "." + cnpj.substr(5, 3) + "/" +
           cnpj.substr(8, 4) + "-" + cnpj.substr(12);
}

// A receipt cell with one bold line per value, so the two secondary activities take two lines. An
// empty value prints "********".
std::string campoCnpj(std::string_view rotulo, const std::vector<std::string>& valores) {
    std::string r = "<td><font face=\"Arial\" size=\"1\">" + std::string(rotulo) + "</font><br>";
    for (const std::string& v : valores) {
        r += "<font face=\"Arial\" size=\"2\"><b>" + (v.empty() ? std::string("********") : v) +
             "</b></font><br>";
    }
    return r + "</td>\n";
}

std::string campoCpf(std::string_view rotulo, const std::string& valor) {
    return "<span class=\"clConteudoDados\">" + std::string(rotulo) + ": <b>" + valor +
           "</b></span><br>\n";
}

std::string pagina(std::string_view titulo, std::string_view corpo) {
    return "<html><head><title>" + std::string(titulo) + "</title></head><body>\n" +
           std::string(corpo) + "\n</body></html>";
}

// Parses the form-encoded body. When a field repeats, building the std::map keeps only its first
// value.
std::map<std::string, std::string> camposDe(const httplib::Request& req) {
    httplib::Params p;
    httplib::detail::parse_query_text(req.body, p);
    return {p.begin(), p.end()};
}

// The page sent for every form when mudanca_ is PaginaDesconhecida.
std::string manutencao() {
    return pagina("Receita Federal",
                  "<h1>Sistema temporariamente indisponível</h1><p>Tente mais tarde.</p>");
}

}  // namespace

// Builds a valid 40x12 8-bit greyscale PNG by hand. Each pixel depends on the captcha text, its
// row and its column, so different texts give different images.
std::string ServidorCadastroTeste::pngCaptcha(std::string_view texto) {
    constexpr std::uint32_t kLargura = 40;
    constexpr std::uint32_t kAltura = 12;
    std::string linhas;
    for (std::uint32_t y = 0; y < kAltura; ++y) {
        linhas.push_back('\0');  // no filter
        for (std::uint32_t x = 0; x < kLargura; ++x) {
            // Each character covers five columns, repeating across the width: with "K1X7" the
            // columns 0–4 use 'K', 5–9 use '1', and from 20 on the text starts again. An empty
            // text gives 0.
            const auto c =
                texto.empty() ? 0U : static_cast<unsigned char>(texto[(x / 5) % texto.size()]);
            // Rows and columns vary the pixels even where the character is the same; the value
            // wraps at 256.
            linhas.push_back(static_cast<char>((c * 31U + y * 7U + x * 3U) & 0xFFU));
        }
    }
    // zlib with one stored deflate block: a real PNG without a compressor.
    std::string zlib = "\x78\x01\x01";
    // 12 rows of 41 bytes (filter byte plus 40 pixels) make 492 bytes. That fits the 16-bit length
    // of one stored block.
    const auto n = static_cast<std::uint16_t>(linhas.size());
    // The stored block's LEN and its ones' complement NLEN, each written low byte first as deflate
    // requires.
    for (const std::uint16_t v : {n, static_cast<std::uint16_t>(~n)}) {
        zlib.push_back(static_cast<char>(v & 0xFFU));
        zlib.push_back(static_cast<char>(v >> 8));
    }
    zlib += linhas;
    // Adler-32 of the uncompressed rows (modulus 65521), which zlib places after the data.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char c : linhas) {
        a = (a + static_cast<unsigned char>(c)) % 65521U;
        b = (b + a) % 65521U;
    }
    // Unlike the deflate lengths, the Adler-32 trailer is written big-endian.
    grandeFim(zlib, (b << 16) | a);

    std::string ihdr;
    grandeFim(ihdr, kLargura);
    grandeFim(ihdr, kAltura);
    ihdr += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
    // The PNG signature, then IHDR, one IDAT holding the whole zlib stream, and an empty IEND.
    return std::string("\x89PNG\r\n\x1A\n", 8) + blocoPng("IHDR", ihdr) + blocoPng("IDAT", zlib) +
           blocoPng("IEND", "");
}

// The handlers capture this and use members built before https_. inicia() runs only after all six
// routes are in place, so no request can arrive at a missing route.
ServidorCadastroTeste::ServidorCadastroTeste() : https_("cadastro de teste") {
    using httplib::Request;
    using httplib::Response;
    const std::string cnpj = kBaseCnpj;
    const std::string cpf = kBaseCpf;
    // cpp-httplib treats these patterns as regular expressions, so the dot before "asp" is escaped
    // to match only a literal dot.
    https_.http().Get(cnpj + "Cnpjreva_Solicitacao\\.asp",
                      [this](const Request& q, Response& r) { paginaCnpj(q, r); });
    https_.http().Get(cnpj + "captcha/gerarCaptcha\\.asp",
                      [this](const Request& q, Response& r) { imagemCnpj(q, r); });
    https_.http().Post(cnpj + "valida\\.asp",
                       [this](const Request& q, Response& r) { formularioCnpj(q, r); });
    https_.http().Get(cnpj + "Cnpjreva_Comprovante\\.asp",
                      [this](const Request& q, Response& r) { comprovanteCnpj(q, r); });
    https_.http().Get(cpf + "ConsultaPublica\\.asp",
                      [this](const Request& q, Response& r) { paginaCpf(q, r); });
    https_.http().Post(cpf + "ConsultaPublicaExibir\\.asp",
                       [this](const Request& q, Response& r) { formularioCpf(q, r); });
    https_.inicia();
}

ServidorCadastroTeste::~ServidorCadastroTeste() = default;

// The lookup roots carry no trailing slash. The client is expected to add the page names listed in
// the header under each root.
ConfigWebServices ServidorCadastroTeste::enderecos() const {
    ConfigWebServices ws;
    const std::string raiz = https_.raiz();
    ws.ConsultaCNPJ = raiz + "/Servicos/cnpjreva";
    ws.ConsultaCPF = raiz + "/Servicos/CPF/ConsultaSituacao";
    ws.CAFile = pkiTeste().caPem.string();
    return ws;
}

// Registering a number again replaces what its receipt shows.
void ServidorCadastroTeste::cnpj(const std::string& cnpj, DadosCnpj dados) {
    const std::lock_guard trava(mutex_);
    cnpjs_[cnpj] = std::move(dados);
}

void ServidorCadastroTeste::cpf(const std::string& cpf, const std::string& nascimento,
                                DadosCpf dados) {
    const std::lock_guard trava(mutex_);
    cpfs_[cpf] = {nascimento, std::move(dados)};
}

std::string ServidorCadastroTeste::captchaAtual() const {
    const std::lock_guard trava(mutex_);
    return captchaAtual_;
}

int ServidorCadastroTeste::captchasEmitidos() const {
    const std::lock_guard trava(mutex_);
    return captchas_;
}

std::map<std::string, std::string> ServidorCadastroTeste::ultimoFormulario() const {
    const std::lock_guard trava(mutex_);
    return ultimoFormulario_;
}

void ServidorCadastroTeste::mudanca(MudancaCadastro mudanca) {
    const std::lock_guard trava(mutex_);
    mudanca_ = mudanca;
}

// Only the value after "ASPSESSIONIDQACRSTDA=" and before the next ';' counts: "a=1;
// ASPSESSIONIDQACRSTDA=S1FISCORA" gives "S1FISCORA". A missing or unknown id makes a new session
// and sets its cookie. The caller must hold mutex_.
ServidorCadastroTeste::Sessao& ServidorCadastroTeste::sessao(const httplib::Request& req,
                                                             httplib::Response& res) {
    const std::string prefixo = std::string(kCookie) + "=";
    const std::string cookies = req.get_header_value("Cookie");
    const auto inicio = cookies.find(prefixo);
    if (inicio != std::string::npos) {
        const auto fim = cookies.find(';', inicio);
        const std::string id = cookies.substr(
            inicio + prefixo.size(),
            fim == std::string::npos ? std::string::npos : fim - inicio - prefixo.size());
        const auto achada = sessoes_.find(id);
        if (achada != sessoes_.end()) return achada->second;
    }
    // Ids run S1FISCORA, S2FISCORA, … and are never reused while the server lives.
    const std::string id = "S" + std::to_string(proximaSessao_++) + "FISCORA";
    res.set_header("Set-Cookie", prefixo + id + "; path=/; secure; HttpOnly");
    return sessoes_[id];
}

// Replaces the session's captcha, so only the last one given to a session can be answered. Also
// counts it and records its text for captchaAtual().
std::string ServidorCadastroTeste::novoCaptcha(Sessao& s) {
    ++captchas_;
    // The text follows the counter: the first captcha is "K1X7" (1*7 % 10 = 7) and the third
    // "K3X1" (21 % 10 = 1).
    s.captcha = "K" + std::to_string(captchas_) + "X" + std::to_string(captchas_ * 7 % 10);
    captchaAtual_ = s.captcha;
    return pngCaptcha(s.captcha);
}

bool ServidorCadastroTeste::confereCaptcha(Sessao& s, const std::string& digitado) {
    std::string esperado = s.captcha;
    s.captcha.clear();  // one form per captcha
    // The captcha is already spent at this point, so a wrong answer needs a new captcha. Letters
    // compare case-insensitively, so "k1x7" matches "K1X7".
    if (esperado.empty() || esperado.size() != digitado.size()) return false;
    for (std::size_t i = 0; i < esperado.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(esperado[i])) !=
            std::toupper(static_cast<unsigned char>(digitado[i]))) {
            return false;
        }
    }
    return true;
}

void ServidorCadastroTeste::paginaCnpj(const httplib::Request& req, httplib::Response& res) {
    const std::lock_guard trava(mutex_);
    // The result is not used; the call is there so the first page sets the cookie that the captcha
    // and the form then send back.
    sessao(req, res);
    // With FormularioSemCampo the number is posted under another name. formularioCnpj reads only
    // "cnpj", so it then finds no registered number.
    const std::string campo =
        mudanca_ == MudancaCadastro::FormularioSemCampo ? "numeroInscricao" : "cnpj";
    // The form opens inside a table cell and is left open across the
    // others, as the site's page has it.
    const std::string html =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=iso-8859-1\">\n<title>Emissão de Comprovante de Inscrição e de Situação "
        "Cadastral</title>\n<script>function envia(){ document.write('NOME EMPRESARIAL'); "
        "}</script></head>\n<body><table>\n<tr><td><form name=\"frmConsulta\" method=\"post\" "
        "action=\"valida.asp\">\n<input type=\"hidden\" name=\"origem\" "
        "value=\"comprovante\"></td></tr>\n<tr><td>CNPJ:</td><td><input type=\"text\" name=\"" +
        campo +
        "\" maxlength=\"18\"></td></tr>\n<tr><td><img id=\"imgCaptcha\" "
        "src=\"captcha/gerarCaptcha.asp\" border=\"0\"></td></tr>\n<tr><td>Digite o texto "
        "acima:</td><td><input type=\"text\" name=\"txtTexto_captcha_serpro_gov_br\"></td></tr>\n"
        "<tr><td><input type=\"hidden\" name=\"search_type\" value=\"cnpj\">"
        "<button type=\"submit\">Consultar</button></td></tr>\n</table></form></body></html>";
    // The page is written in UTF-8 and converted, so its accented words reach the client as single
    // Latin-1 bytes.
    res.set_content(latin1(html), kLatin1);
}

void ServidorCadastroTeste::imagemCnpj(const httplib::Request& req, httplib::Response& res) {
    const std::lock_guard trava(mutex_);
    Sessao& s = sessao(req, res);
    // Each fetch of the image issues a new captcha for the session, replacing any earlier one.
    res.set_content(novoCaptcha(s), "image/png");
}

void ServidorCadastroTeste::formularioCnpj(const httplib::Request& req, httplib::Response& res) {
    const std::lock_guard trava(mutex_);
    Sessao& s = sessao(req, res);
    // The form is recorded before any check, so ultimoFormulario() shows it even when the answer
    // is the maintenance page or an error.
    ultimoFormulario_ = camposDe(req);
    // The maintenance check comes before the captcha check, so in this mode the session's captcha
    // is not spent.
    if (mudanca_ == MudancaCadastro::PaginaDesconhecida) {
        res.set_content(latin1(manutencao()), kLatin1);
        return;
    }
    // The captcha is checked before the number, so an unknown CNPJ with a wrong captcha still gets
    // the captcha error.
    if (!confereCaptcha(s, ultimoFormulario_["txtTexto_captcha_serpro_gov_br"])) {
        res.set_content(latin1(pagina("Erro na Consulta",
                                      "<b>Erro na Consulta</b><br>Os caracteres digitados não "
                                      "correspondem aos da imagem. Tente novamente.")),
                        kLatin1);
        return;
    }
    const std::string numero = ultimoFormulario_["cnpj"];
    if (cnpjs_.count(numero) == 0) {
        res.set_content(
            latin1(pagina("Erro na Consulta",
                          "<b>Não existe no Cadastro de Pessoas Jurídicas o número de CNPJ "
                          "informado.</b> Verifique se o mesmo foi digitado corretamente.")),
            kLatin1);
        return;
    }
    // The number stays in the session after the redirect, so the receipt can be loaded again until
    // another successful form replaces it.
    s.cnpj = numero;
    res.set_redirect(std::string(kBaseCnpj) + "Cnpjreva_Comprovante.asp");
}

void ServidorCadastroTeste::comprovanteCnpj(const httplib::Request& req, httplib::Response& res) {
    const std::lock_guard trava(mutex_);
    Sessao& s = sessao(req, res);
    // A session with no successful form, or a new session made because the cookie was missing,
    // gets the expired page.
    const auto achado = cnpjs_.find(s.cnpj);
    if (achado == cnpjs_.end()) {
        res.set_content(latin1(pagina("Sessão expirada", "Sessão expirada.")), kLatin1);
        return;
    }
    const DadosCnpj& d = achado->second;
    // ResultadoSemRotulos changes only the company-name label. Porte and legal nature are fixed
    // whatever data was registered.
    const bool semRotulos = mudanca_ == MudancaCadastro::ResultadoSemRotulos;
    std::string t =
        "<table border=\"1\" width=\"100%\">\n<tr>" +
        campoCnpj("NÚMERO DE INSCRIÇÃO", {pontuado(s.cnpj), d.tipo}) +
        "<td><font size=\"3\"><b>COMPROVANTE DE INSCRIÇÃO E DE SITUAÇÃO "
        "CADASTRAL</b></font></td>\n" +
        campoCnpj("DATA DE ABERTURA", {d.abertura}) + "</tr>\n<tr>" +
        campoCnpj(semRotulos ? "RAZÃO SOCIAL" : "NOME EMPRESARIAL", {d.razaoSocial}) +
        "</tr>\n<tr>" + campoCnpj("TÍTULO DO ESTABELECIMENTO (NOME DE FANTASIA)", {d.fantasia}) +
        campoCnpj("PORTE", {"ME"}) + "</tr>\n<tr>" +
        campoCnpj("CÓDIGO E DESCRIÇÃO DA ATIVIDADE ECONÔMICA PRINCIPAL", {d.cnaePrincipal}) +
        "</tr>\n<tr>" +
        campoCnpj("CÓDIGO E DESCRIÇÃO DAS ATIVIDADES ECONÔMICAS SECUNDÁRIAS", d.cnaeOutros) +
        "</tr>\n<tr>" +
        campoCnpj("CÓDIGO E DESCRIÇÃO DA NATUREZA JURÍDICA",
                  {"206-2 - Sociedade Empresária Limitada"}) +
        "</tr>\n<tr>" + campoCnpj("LOGRADOURO", {d.endereco}) + campoCnpj("NÚMERO", {d.numero}) +
        campoCnpj("COMPLEMENTO", {d.complemento}) + "</tr>\n<tr>" + campoCnpj("CEP", {d.cep}) +
        campoCnpj("BAIRRO/DISTRITO", {d.bairro}) + campoCnpj("MUNICÍPIO", {d.cidade}) +
        campoCnpj("UF", {d.uf}) + "</tr>\n<tr>" + campoCnpj("ENDEREÇO ELETRÔNICO", {""}) +
        campoCnpj("TELEFONE", {""}) + "</tr>\n<tr>" +
        campoCnpj("SITUAÇÃO CADASTRAL", {d.situacao}) +
        campoCnpj("DATA DA SITUAÇÃO CADASTRAL", {d.abertura}) + "</tr>\n</table>\n" +
        "<p>Emitido no dia 05/08/2026 às 10:38:55 (data e hora de Brasília).</p>";
    // The receipt is built in UTF-8 and converted to Latin-1 like the other CNPJ pages.
    res.set_content(latin1(pagina("Comprovante de Inscrição e de Situação Cadastral", t)), kLatin1);
}

void ServidorCadastroTeste::paginaCpf(const httplib::Request& req, httplib::Response& res) {
    const std::lock_guard trava(mutex_);
    Sessao& s = sessao(req, res);
    const std::string campo =
        mudanca_ == MudancaCadastro::FormularioSemCampo ? "numeroInscricao" : "txtCPF";
    // The captcha is generated with the page and embedded as base64, so every load of this page
    // spends a new one.
    res.set_content(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Consulta Pública - "
        "Situação Cadastral no CPF</title></head><body>\n<form id=\"theForm\" method=\"post\" "
        "action=\"ConsultaPublicaExibir.asp\">\n<label>CPF:</label><input type=\"text\" name=\"" +
            campo +
            "\" maxlength=\"14\">\n<label>Data de Nascimento:</label><input type=\"text\" "
            "name=\"txtDataNascimento\" maxlength=\"10\">\n<img id=\"imgCaptcha\" "
            "src=\"data:image/png;base64," +
            base64(novoCaptcha(s)) +
            "\">\n<label>Digite o texto acima:</label><input type=\"text\" "
            "name=\"txtTexto_captcha_serpro_gov_br\">\n<input type=\"hidden\" "
            "name=\"idCheckedReCaptcha\" value=\"false\">\n<input type=\"submit\" name=\"Enviar\" "
            "value=\"Consultar\">\n</form></body></html>",
        kUtf8);
}

void ServidorCadastroTeste::formularioCpf(const httplib::Request& req, httplib::Response& res) {
    const std::lock_guard trava(mutex_);
    Sessao& s = sessao(req, res);
    ultimoFormulario_ = camposDe(req);
    // As for CNPJ, maintenance comes first, leaving the captcha unspent.
    if (mudanca_ == MudancaCadastro::PaginaDesconhecida) {
        res.set_content(manutencao(), kUtf8);
        return;
    }
    const auto mensagem = [&](const std::string& texto) {
        res.set_content(pagina("Consulta Pública",
                               "<div class=\"clConteudoCentro\"><h4>" + texto + "</h4></div>"),
                        kUtf8);
    };
    // Checks run in this order: captcha, then CPF, then birth date. Each failure has its own
    // message.
    if (!confereCaptcha(s, ultimoFormulario_["txtTexto_captcha_serpro_gov_br"])) {
        mensagem("Os caracteres da imagem não foram preenchidos corretamente.");
        return;
    }
    // The CPF must match the registered key exactly, as 11 digits without punctuation; a renamed
    // field finds nothing.
    const auto achado = cpfs_.find(ultimoFormulario_["txtCPF"]);
    if (achado == cpfs_.end()) {
        mensagem("CPF não encontrado na base de dados da Secretaria da Receita Federal.");
        return;
    }
    const CpfServido& c = achado->second;
    // The birth date is compared as a plain string, so it must be written exactly as registered.
    if (c.nascimento != ultimoFormulario_["txtDataNascimento"]) {
        mensagem("Data de nascimento informada " + ultimoFormulario_["txtDataNascimento"] +
                 " está divergente da constante na base de dados da Secretaria da Receita "
                 "Federal do Brasil.");
        return;
    }
    const std::string& numero = achado->first;
    const std::string emissao = c.dados.emissao;
    // emissao is split at its first space into day and time. With no space, the whole value
    // becomes the day and the time stays empty.
    const auto espaco = emissao.find(' ');
    const std::string dia = emissao.substr(0, espaco);
    const std::string hora = espaco == std::string::npos ? "" : emissao.substr(espaco + 1);
    const bool semRotulos = mudanca_ == MudancaCadastro::ResultadoSemRotulos;
    // The number is printed as "123.456.789-09" for "12345678909", which relies on it being 11
    // characters. ResultadoSemRotulos changes only the name label.
    const std::string corpo =
        "<div class=\"clConteudoEsquerda\">\n" +
        campoCpf("N&ordm; do CPF", numero.substr(0, 3) + "." + numero.substr(3, 3) + "." +
                                       numero.substr(6, 3) + "-" + numero.substr(9)) +
        campoCpf(semRotulos ? "Nome completo" : "Nome", c.dados.nome) +
        campoCpf("Data de Nascimento", c.nascimento) +
        campoCpf("Situação Cadastral", c.dados.situacao) +
        campoCpf("Data da Inscrição", "10/10/1998") +
        campoCpf("Digito Verificador", c.dados.digitoVerificador) +
        "</div>\n<div class=\"clConteudoComp\">Comprovante emitido às: <b>" + hora +
        "</b> do dia <b>" + dia +
        "</b> (hora e data de Brasília).<br>\nCódigo de controle do "
        "comprovante: <b>" +
        c.dados.codigoControle +
        "</b></div>\n<p>A autenticidade deste comprovante deverá ser confirmada na página da "
        "Secretaria da Receita Federal do Brasil.</p>";
    res.set_content(pagina("Comprovante de Situação Cadastral no CPF", corpo), kUtf8);
}

// The empty trade name exercises the "********" placeholder on the receipt.
DadosCnpj empresa() {
    DadosCnpj d;
    d.tipo = "MATRIZ";
    d.razaoSocial = "PADARIA CORAÇÃO DE JESUS LTDA";
    d.abertura = "02/03/2004";
    d.fantasia = "";  // the receipt writes "********"
    d.endereco = "R DAS ACÁCIAS";
    d.numero = "120";
    d.complemento = "SALA 2";
    d.bairro = "JARDIM SÃO JOÃO";
    d.cidade = "SÃO PAULO";
    d.uf = "SP";
    d.cep = "01.234-567";
    d.situacao = "ATIVA";
    d.cnaePrincipal = "10.91-1-02 - Fabricação de produtos de padaria e confeitaria";
    d.cnaeOutros = {"47.21-1-02 - Padaria e confeitaria com predominância de revenda",
                    "56.11-2-03 - Lanchonetes, casas de chá, de sucos e similares"};
    return d;
}

// Values are given in DadosCpf's field order; the third is the issue timestamp that formularioCpf
// splits at its space.
DadosCpf pessoa() {
    return {"MARIA DA CONCEIÇÃO SILVA", "REGULAR", "05/08/2026 10:38:55", "A1B2.C3D4.E5F6.0789",
            "00"};
}

}  // namespace fiscora::teste
