#pragma once
// The national NF-e portal's public full consultation, driven without a
// browser: the query page with its captcha, the form that sends a key and
// the captcha text, and the pages that can come back, told apart by their
// path as a browser's address bar would show them. The portal is a web site,
// not a service: when its pages change, the errors here say so plainly
// instead of guessing.

#include <string>
#include <string_view>

#include "core/configuracao.h"
#include "portal/sessao_web.h"

namespace fiscora {

// The built-in address and content token, used when the settings leave
// them empty.
inline constexpr const char* kPortalNFePadrao = "https://www.nfe.fazenda.gov.br";
inline constexpr const char* kTipoConteudoPadrao = "XbSeqxE8pl8=";

// The pages the recovery knows, by path (letter case ignored).
enum class PaginaPortal {
    Consulta,          // /portal/consultaResumoCompletaAntiga.aspx: key, captcha, button
    Resultado,         // /portal/visualizacaoNFe/completa/Default.aspx: leads to its print version
    Impressao,         // /PORTAL/visualizacaoNFe/completa/impressao.aspx: the note in full
    ConsultaCompleta,  // /portal/consultaCompleta.aspx: the note in full
    Inexistente,       // /portal/inexistente_completa.aspx: the key is unknown
    Outra,             // anything else: a wrong captcha lands here
};

PaginaPortal reconhecePagina(std::string_view endereco);

// The portal's answer to one key.
struct RespostaConsultaPortal {
    PaginaPortal pagina = PaginaPortal::Outra;
    std::string endereco;  // where the answer came from
    // For Impressao and ConsultaCompleta: the page's text as
    // textoDaPaginaPortal gives it.
    std::string texto;
};

class PortalNFe {
public:
    // Address, token and transport from the settings (WebServices, SEFAZ's
    // time-out, the proxy).
    explicit PortalNFe(const Configuracao& config);
    PortalNFe(TransporteWeb transporte, std::string endereco, std::string tipoConteudo);

    // Loads the query page and returns the bytes of its captcha image (PNG,
    // JPEG or GIF as the portal sends it). Throws ErroWeb when the page
    // cannot be had or holds no captcha (the portal changed).
    std::string abreConsulta();

    // Sends the key (its digits and capital letters) and the captcha text through the query
    // page's form, as the page's button does, and follows the answer to the
    // page that holds the note. abreConsulta() must have run since the last
    // call: every captcha serves one query.
    RespostaConsultaPortal consulta(std::string_view chave, std::string_view captcha);

    const std::string& enderecoConsulta() const { return enderecoConsulta_; }

private:
    SessaoWeb sessao_;
    std::string endereco_;
    std::string tipoConteudo_;
    std::string enderecoConsulta_;
    // The query page's form as last loaded: where it posts and the fields
    // it carries (the ASP.NET state among them).
    std::string acaoFormulario_;
    CamposFormulario camposFormulario_;
};

// The text of a page's body as the recovery reads it: every tag removed,
// "&nbsp;" removed, the other character references decoded except &amp;,
// &lt; and &gt;, then every line but the last dropped when it is blank or
// holds "function", "document", "{" or "}" (what scripts leave). Lines are
// joined with "\r\n".
std::string textoDaPaginaPortal(std::string_view html);

}  // namespace fiscora
