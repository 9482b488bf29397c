/*
 * Drives the portal's full consultation through one SessaoWeb, whose cookies carry from call to
 * call. abreConsulta fetches the query page and checks that the captcha image, the key field, the
 * captcha field and the Consultar button are all present. It then stores the form's target and
 * fields and returns the image bytes. consulta fills the key and the captcha text into those
 * stored fields, posts them once, and follows a Resultado page to its print version. Pages are
 * told apart by path alone through reconhecePagina, and textoDaPaginaPortal reduces the note's
 * page to text lines, using the local helpers for tags and references.
 */
#include "portal/portal_nfe.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>

#include "core/troca_texto.h"
#include "portal/pagina_html.h"

namespace fiscora {
namespace {

// These paths are compared case-insensitively by reconhecePagina. The print path is also the
// address fetched after a Resultado page.
constexpr std::string_view kCaminhoConsulta = "/portal/consultaResumoCompletaAntiga.aspx";
constexpr std::string_view kCaminhoResultado = "/portal/visualizacaoNFe/completa/Default.aspx";
constexpr std::string_view kCaminhoImpressao = "/PORTAL/visualizacaoNFe/completa/impressao.aspx";
constexpr std::string_view kCaminhoCompleta = "/portal/consultaCompleta.aspx";
constexpr std::string_view kCaminhoInexistente = "/portal/inexistente_completa.aspx";

constexpr const char* kCampoChave = "ctl00$ContentPlaceHolder1$txtChaveAcessoCompleta";
constexpr const char* kCampoCaptcha = "ctl00$ContentPlaceHolder1$txtCaptcha";
constexpr const char* kBotaoConsultar = "ctl00$ContentPlaceHolder1$btnConsultar";
// The captcha image may carry either id; the ids are tried in this order.
constexpr std::array<const char*, 2> kIdsCaptcha = {"ctl00_ContentPlaceHolder1_imgCaptcha",
                                                    "ContentPlaceHolder1_imgCaptcha"};

// Every error that abreConsulta itself throws opens with these two lines.
constexpr const char* kErroControle =
    "Erro na recuperação dos dados caracteres de controle do site\n"
    "Por favor, tente novamente\n";

// Only the path of an address: scheme, host, query and fragment left out.
std::string caminhoDe(std::string_view endereco) {
    const auto esquema = endereco.find("://");
    std::string_view resto =
        esquema == std::string_view::npos ? endereco : endereco.substr(esquema + 3);
    const auto barra = resto.find('/');
    if (barra == std::string_view::npos) return "/";
    resto = resto.substr(barra);
    return std::string(resto.substr(0, resto.find_first_of("?#")));
}

// Every byte outside letters, digits and "-_.~" becomes %XX, one per byte, so a multi-byte
// character yields several escapes. For example, "a=b" gives "a%3Db".
std::string codificaConsulta(std::string_view valor) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string saida;
    for (const char letra : valor) {
        const auto c = static_cast<unsigned char>(letra);
        if (std::isalnum(c) != 0 || c == '-' || c == '_' || c == '.' || c == '~') {
            saida.push_back(static_cast<char>(c));
        } else {
            saida.push_back('%');
            saida.push_back(kHex[c >> 4]);
            saida.push_back(kHex[c & 0xF]);
        }
    }
    return saida;
}

// Writes one code point as one to four UTF-8 bytes, chosen by its range. For example, 0xE7 is
// below 0x800 and gives the bytes C3 A7.
void apendeUtf8(std::string& saida, unsigned long ponto) {
    if (ponto < 0x80) {
        saida.push_back(static_cast<char>(ponto));
    } else if (ponto < 0x800) {
        saida.push_back(static_cast<char>(0xC0 | (ponto >> 6)));
        saida.push_back(static_cast<char>(0x80 | (ponto & 0x3F)));
    } else if (ponto < 0x10000) {
        saida.push_back(static_cast<char>(0xE0 | (ponto >> 12)));
        saida.push_back(static_cast<char>(0x80 | ((ponto >> 6) & 0x3F)));
        saida.push_back(static_cast<char>(0x80 | (ponto & 0x3F)));
    } else {
        saida.push_back(static_cast<char>(0xF0 | (ponto >> 18)));
        saida.push_back(static_cast<char>(0x80 | ((ponto >> 12) & 0x3F)));
        saida.push_back(static_cast<char>(0x80 | ((ponto >> 6) & 0x3F)));
        saida.push_back(static_cast<char>(0x80 | (ponto & 0x3F)));
    }
}

// The named references a Brazilian page writes (Latin-1's letters and signs).
std::optional<unsigned long> referenciaNomeada(std::string_view nome) {
    struct Nome {
        std::string_view nome;
        unsigned long ponto;
    };
    static constexpr std::array<Nome, 36> kNomes = {{
        {"quot", 0x22},    {"apos", 0x27},   {"ordf", 0xAA},   {"ordm", 0xBA},   {"deg", 0xB0},
        {"Aacute", 0xC1},  {"Agrave", 0xC0}, {"Acirc", 0xC2},  {"Atilde", 0xC3}, {"Ccedil", 0xC7},
        {"Eacute", 0xC9},  {"Ecirc", 0xCA},  {"Iacute", 0xCD}, {"Oacute", 0xD3}, {"Ocirc", 0xD4},
        {"Otilde", 0xD5},  {"Uacute", 0xDA}, {"Uuml", 0xDC},   {"aacute", 0xE1}, {"agrave", 0xE0},
        {"acirc", 0xE2},   {"atilde", 0xE3}, {"ccedil", 0xE7}, {"eacute", 0xE9}, {"ecirc", 0xEA},
        {"iacute", 0xED},  {"oacute", 0xF3}, {"ocirc", 0xF4},  {"otilde", 0xF5}, {"uacute", 0xFA},
        {"uuml", 0xFC},    {"copy", 0xA9},   {"reg", 0xAE},    {"sect", 0xA7},   {"middot", 0xB7},
        {"ndash", 0x2013},
    }};
    // The lookup is exact and case-sensitive, so "Ccedil" and "ccedil" give different letters. An
    // unlisted name gives nullopt, and the reference stays as written.
    for (const Nome& n : kNomes) {
        if (n.nome == nome) return n.ponto;
    }
    return std::nullopt;
}

// Character references decoded as a browser's innerHTML gives them back:
// everything but &amp;, &lt;, &gt; (which it writes escaped again).
std::string decodificaReferencias(std::string_view texto) {
    std::string saida;
    saida.reserve(texto.size());
    std::size_t i = 0;
    while (i < texto.size()) {
        // A reference is only tried when a ';' lies at most ten characters after the '&'.
        // Otherwise the '&' is copied as plain text; "&ccedil;" qualifies, a lone "& " does not.
        const auto fim = texto[i] == '&' ? texto.find(';', i) : std::string_view::npos;
        if (fim == std::string_view::npos || fim - i > 10) {
            saida.push_back(texto[i++]);
            continue;
        }
        const std::string_view nome = texto.substr(i + 1, fim - i - 1);
        std::optional<unsigned long> ponto;
        // Numeric references use "#x" or "#X" for hexadecimal and "#" for decimal. The whole
        // number must parse, be non-zero, be below 0x110000 and not be &, < or >. For example,
        // "&#231;" gives ç while "&#38;" stays as written.
        if (nome.size() > 1 && nome[0] == '#') {
            const bool hex = nome[1] == 'x' || nome[1] == 'X';
            const std::string_view numero = nome.substr(hex ? 2 : 1);
            unsigned long valor = 0;
            const auto [p, ec] =
                std::from_chars(numero.data(), numero.data() + numero.size(), valor, hex ? 16 : 10);
            const bool escapadoDeNovo = valor == '&' || valor == '<' || valor == '>';
            if (ec == std::errc() && p == numero.data() + numero.size() && valor > 0 &&
                valor < 0x110000 && !escapadoDeNovo) {
                ponto = valor;
            }
        } else {
            ponto = referenciaNomeada(nome);
        }
        if (ponto) {
            apendeUtf8(saida, *ponto);
            i = fim + 1;
        } else {
            // An undecodable reference copies only its '&', and scanning resumes right after it,
            // so the rest of the text is still examined.
            saida.push_back(texto[i++]);
        }
    }
    return saida;
}

// The target is searched in a lower-cased copy, and the same span is erased from both strings so
// their positions stay aligned. alvo must therefore be lower case: "a&NBSP;b" with "&nbsp;" gives
// "ab".
std::string apagaSemCaixa(std::string texto, std::string_view alvo) {
    std::string baixo = minusculasAscii(texto);
    for (auto pos = baixo.find(alvo); pos != std::string::npos; pos = baixo.find(alvo, pos)) {
        texto.erase(pos, alvo.size());
        baixo.erase(pos, alvo.size());
    }
    return texto;
}

// These are plain case-sensitive substring tests, so "Function" does not match.
bool linhaDeScript(std::string_view linha) {
    return linha.find("function") != std::string_view::npos ||
           linha.find("document") != std::string_view::npos ||
           linha.find('{') != std::string_view::npos || linha.find('}') != std::string_view::npos;
}

bool emBranco(std::string_view linha) {
    return std::all_of(linha.begin(), linha.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

// The missing part is named inside the parentheses of the message shown to the user.
std::string mensagemPortalMudou(std::string_view oQueFalta) {
    return "A página de consulta do Portal da NF-e não está como o Fiscora espera (" +
           std::string(oQueFalta) +
           "). O portal pode ter mudado; a recuperação de XML não pode continuar.";
}

}  // namespace

// Only the path decides, lower-cased on both sides, so host, query and letter case do not matter.
// Any path not listed is Outra.
PaginaPortal reconhecePagina(std::string_view endereco) {
    const std::string caminho = minusculasAscii(caminhoDe(endereco));
    const auto eh = [&](std::string_view esperado) { return caminho == minusculasAscii(esperado); };
    if (eh(kCaminhoConsulta)) return PaginaPortal::Consulta;
    if (eh(kCaminhoResultado)) return PaginaPortal::Resultado;
    if (eh(kCaminhoImpressao)) return PaginaPortal::Impressao;
    if (eh(kCaminhoCompleta)) return PaginaPortal::ConsultaCompleta;
    if (eh(kCaminhoInexistente)) return PaginaPortal::Inexistente;
    return PaginaPortal::Outra;
}

// Empty settings fall back to the built-in address and content token; the transport comes from
// transporteWebDe.
PortalNFe::PortalNFe(const Configuracao& config)
    : PortalNFe(
          transporteWebDe(config),
          config.WebServices.PortalNFe.empty() ? kPortalNFePadrao : config.WebServices.PortalNFe,
          config.WebServices.PortalTipoConteudo.empty() ? kTipoConteudoPadrao
                                                        : config.WebServices.PortalTipoConteudo) {}

// The query address is built once: the base joined to the query path, then the fixed query string
// with the content token percent-encoded.
PortalNFe::PortalNFe(TransporteWeb transporte, std::string endereco, std::string tipoConteudo)
    : sessao_(std::move(transporte)),
      endereco_(std::move(endereco)),
      tipoConteudo_(std::move(tipoConteudo)),
      enderecoConsulta_(juntaEndereco(endereco_, kCaminhoConsulta) +
                        "?tipoConsulta=completa&tipoConteudo=" + codificaConsulta(tipoConteudo_)) {}

// The stored form is cleared before loading, so a load that throws leaves consulta refusing to run
// instead of posting an older form.
std::string PortalNFe::abreConsulta() {
    acaoFormulario_.clear();
    camposFormulario_.clear();
    const RespostaWeb pagina = sessao_.obtem(enderecoConsulta_);
    if (pagina.status != 200) {
        throw ErroWeb(std::string(kErroControle) + "O Portal da NF-e respondeu com o código HTTP " +
                      std::to_string(pagina.status) + ".");
    }
    const PaginaHtml html = lePaginaHtml(pagina.textoUtf8());

    const ImagemHtml* imagem = nullptr;
    // Ids are tried in kIdsCaptcha order, and for each id the first image with a non-empty src is
    // kept. An earlier id wins even if its image comes later on the page.
    for (const char* id : kIdsCaptcha) {
        for (const ImagemHtml& i : html.imagens) {
            if (imagem == nullptr && i.id == id && !i.fonte.empty()) imagem = &i;
        }
    }
    if (imagem == nullptr) {
        throw ErroWeb(std::string(kErroControle) + mensagemPortalMudou("sem a imagem do captcha"));
    }
    // The form is the first one that holds the key field, and the captcha field and the Consultar
    // button must be in that same form.
    const FormularioHtml* formulario = html.formularioComCampo(kCampoChave);
    if (formulario == nullptr) {
        throw ErroWeb(std::string(kErroControle) + mensagemPortalMudou("sem o campo da chave"));
    }
    if (!formulario->temCampo(kCampoCaptcha)) {
        throw ErroWeb(std::string(kErroControle) + mensagemPortalMudou("sem o campo do captcha"));
    }
    const auto botao = std::find_if(formulario->botoes.begin(), formulario->botoes.end(),
                                    [](const auto& b) { return b.first == kBotaoConsultar; });
    if (botao == formulario->botoes.end()) {
        throw ErroWeb(std::string(kErroControle) + mensagemPortalMudou("sem o botão Consultar"));
    }

    std::string bytes;
    // An embedded data: image is decoded in place. Any other src is resolved against the page's
    // final address and fetched through the same session, so the session's cookies go with it.
    if (minusculasAscii(imagem->fonte.substr(0, 5)) == "data:") {
        bytes = bytesDeImagemEmbutida(imagem->fonte).value_or("");
        if (bytes.empty()) {
            throw ErroWeb(std::string(kErroControle) + mensagemPortalMudou("imagem ilegível"));
        }
    } else {
        const RespostaWeb imagemWeb =
            sessao_.obtem(resolveEndereco(pagina.endereco, imagem->fonte));
        if (imagemWeb.status != 200 || imagemWeb.corpo.empty()) {
            throw ErroWeb(std::string(kErroControle) + "A imagem do captcha não veio (HTTP " +
                          std::to_string(imagemWeb.status) + ").");
        }
        bytes = imagemWeb.corpo;
    }
    // What the page's button sends: the form's own state, the two fields a
    // person fills and the button itself.
    acaoFormulario_ = formulario->acao.empty() ? pagina.endereco
                                               : resolveEndereco(pagina.endereco, formulario->acao);
    // The fields keep page order: the hidden state first, then the key and captcha left empty for
    // consulta to fill, then the button's name and value.
    camposFormulario_ = formulario->ocultos;
    camposFormulario_.emplace_back(kCampoChave, "");
    camposFormulario_.emplace_back(kCampoCaptcha, "");
    camposFormulario_.push_back(*botao);
    return bytes;
}

RespostaConsultaPortal PortalNFe::consulta(std::string_view chave, std::string_view captcha) {
    // Nothing is sent when no form is stored, whether abreConsulta never ran, failed, or its form
    // was already used.
    if (acaoFormulario_.empty()) {
        throw ErroWeb("A página de consulta do Portal da NF-e não está carregada.");
    }
    // Only what makes the key: digits, and the upper-case letters of a key
    // whose CNPJ is alphanumeric.
    std::string digitos;
    // Spaces, dots and lower-case letters are dropped, not upper-cased. For example, "3523
    // 0412-34" keeps "3523041234".
    std::copy_if(chave.begin(), chave.end(), std::back_inserter(digitos),
                 [](unsigned char c) { return std::isdigit(c) != 0 || (c >= 'A' && c <= 'Z'); });
    // The stored form is moved out and cleared before posting. Even a post that throws uses up the
    // captcha, and the next call needs abreConsulta again.
    CamposFormulario campos = std::move(camposFormulario_);
    const std::string acao = std::move(acaoFormulario_);
    camposFormulario_.clear();
    acaoFormulario_.clear();
    // Only the fields named like the key and the captcha get values; the hidden fields go back
    // exactly as the page gave them.
    for (auto& [nome, valor] : campos) {
        if (nome == kCampoChave) valor = digitos;
        if (nome == kCampoCaptcha) valor = std::string(captcha);
    }

    RespostaWeb resposta = sessao_.enviaFormulario(acao, campos);
    RespostaConsultaPortal resultado;
    // The page is judged by the address the transfer ended on after redirects, not by the
    // request's address.
    resultado.pagina = reconhecePagina(resposta.endereco);
    if (resultado.pagina == PaginaPortal::Resultado && resposta.status == 200) {
        // The result page shows the note in tabs; its print version holds
        // every section on one page.
        resposta = sessao_.obtem(resolveEndereco(resposta.endereco, kCaminhoImpressao));
        resultado.pagina = reconhecePagina(resposta.endereco);
    }
    resultado.endereco = resposta.endereco;
    const bool temNota = resultado.pagina == PaginaPortal::Impressao ||
                         resultado.pagina == PaginaPortal::ConsultaCompleta;
    // A note page that did not answer 200 is reported as Outra with no text, so callers never read
    // an error page as the note.
    if (temNota && resposta.status != 200) resultado.pagina = PaginaPortal::Outra;
    if (temNota && resposta.status == 200)
        resultado.texto = textoDaPaginaPortal(resposta.textoUtf8());
    return resultado;
}

// The body is located in a lower-cased copy whose byte positions match the original. The text kept
// runs from just after the opening tag's '>' to the last "</body". With no "<body" the whole text
// is used, and a missing or misplaced end keeps the rest of the page.
std::string textoDaPaginaPortal(std::string_view html) {
    const std::string baixo = minusculasAscii(html);
    std::string_view corpo = html;
    if (const auto abre = baixo.find("<body"); abre != std::string::npos) {
        const auto fimTag = baixo.find('>', abre);
        const auto fecha = baixo.rfind("</body");
        const std::size_t inicio = fimTag == std::string::npos ? html.size() : fimTag + 1;
        const std::size_t fim = fecha == std::string::npos || fecha < inicio ? html.size() : fecha;
        corpo = html.substr(inicio, fim - inicio);
    }
    std::string semTags;
    semTags.reserve(corpo.size());
    // Everything from a '<' to the next '>' is dropped as a tag. A '<' with no closing '>' ends
    // the text there.
    for (std::size_t i = 0; i < corpo.size();) {
        if (corpo[i] == '<') {
            const auto fim = corpo.find('>', i);
            if (fim == std::string_view::npos) break;
            i = fim + 1;
        } else {
            semTags.push_back(corpo[i++]);
        }
    }
    // "&nbsp;" in any letter case is deleted outright, leaving no space, before the other
    // references are decoded.
    const std::string texto = decodificaReferencias(apagaSemCaixa(std::move(semTags), "&nbsp;"));

    std::vector<std::string_view> linhas;
    std::string_view resto = texto;
    // The text is split on '\n' and one trailing '\r' is trimmed, so "\r\n" and a bare "\n" both
    // end a line. Text with no break gives one line.
    while (true) {
        const auto quebra = resto.find('\n');
        std::string_view linha = resto.substr(0, quebra);
        if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
        linhas.push_back(linha);
        if (quebra == std::string_view::npos) break;
        resto = resto.substr(quebra + 1);
    }
    std::string saida;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const bool ultima = i + 1 == linhas.size();
        // The last line is always kept; every earlier line is kept only when it is neither blank
        // nor script-like. For example, the lines "A", "", "x{" and "B" give "A\r\nB".
        if (!ultima && (emBranco(linhas[i]) || linhaDeScript(linhas[i]))) continue;
        if (!saida.empty()) saida += "\r\n";
        saida += linhas[i];
    }
    return saida;
}

}  // namespace fiscora
