#pragma once
// The tools of the portal page reader: the page as one string of cells, a
// label found whatever its letter case, the field reader with its widths,
// and the conversions of what the page shows (digits, Brazilian numbers as
// exact decimals, dd/mm/yyyy dates, the layout's codes). The page is the
// text of an HTML page whose tags were removed, so a value follows its label
// in the same cell ("CNPJ12.345.678/0001-95") and the cells are the page's
// text lines.

#include <cstddef>
#include <string>
#include <string_view>

#include "fiscal/documento_fiscal.h"

namespace fiscora {

// What stands between two cells (between two lines of the page).
inline constexpr std::string_view kSeparadorCelulas = "|&|";

// The page text with every line break (CR LF, a bare LF or a bare CR)
// replaced by the separator.
std::string celulasDaPagina(std::string_view texto);

// A piece of the page. Labels are searched upper-cased on both sides (the
// accented letters of Portuguese included), so "Inscrição estadual" finds
// "INSCRIÇÃO ESTADUAL"; positions are byte offsets into texto().
class TrechoPagina {
public:
    static constexpr std::size_t npos = std::string::npos;

    TrechoPagina() = default;
    explicit TrechoPagina(std::string texto);

    const std::string& texto() const { return texto_; }
    bool vazio() const { return texto_.empty(); }

    // Where `rotulo`, blanks around it ignored, first occurs at or after
    // `desde`; npos when it does not.
    std::size_t posicao(std::string_view rotulo, std::size_t desde = 0) const;
    bool contem(std::string_view rotulo) const { return posicao(rotulo) != npos; }

    // The bytes from `inicio` to `fim`.
    TrechoPagina parte(std::size_t inicio, std::size_t fim = npos) const;
    // The text from the first occurrence of `rotulo` on; all of it when the
    // label does not occur.
    TrechoPagina aPartirDe(std::string_view rotulo) const;
    // The text from its `n`th character on (1 is the first).
    TrechoPagina aPartirDoCaractere(std::size_t n) const;

    // The field reader. With `largura` 0 the value is what follows the label
    // up to the end of its cell; otherwise the `largura` characters that
    // follow it (never past the cell), except that a single blank there
    // means the value is the rest of the cell, trimmed, cut to `largura`. The
    // label "CST" read with width 2 takes 3 characters when a blank follows
    // it, so that its two digits survive the trimming. The value is trimmed
    // and the HTML escapes &amp;, &lt; and &gt; that the page keeps become
    // their characters. A label that does not occur gives an empty value.
    std::string valor(std::string_view rotulo, std::size_t largura = 0) const;

private:
    std::string texto_;
    std::string maiusculas_;  // texto_ upper-cased, byte for byte the same length
};

// Whether the page's "Versão XML" is of the layouts the page lays out the
// old way ("2.00", "3.10"; a page that does not say is taken as 2.00): its
// items by their number, its totals as "Valor Total dos ...".
inline bool paginaDeLayoutAntigo(std::string_view versao) {
    return versao.empty() || versao == "2.00" || versao == "3.10";
}

// Blanks (and no-break spaces) removed from both ends.
std::string_view aparaPagina(std::string_view texto);

// A cell's text as a value: trimmed, the HTML escapes read.
std::string textoDaCelula(std::string_view celula);

// `quantidade` characters (not bytes) of `texto` from its `inicio`th (1 is
// the first), as the page counts them; fewer when the text ends before.
std::string caracteresPagina(std::string_view texto, std::size_t inicio, std::size_t quantidade);

// Only the digits.
std::string digitosPagina(std::string_view valor);
// Digits and upper-case letters: access keys and CNPJs, which since the
// alphanumeric CNPJ may hold letters.
std::string digitosELetrasPagina(std::string_view valor);
// The digits read as a whole number: without leading zeros, empty without digits.
std::string inteiroPagina(std::string_view valor);

// How many decimals a number keeps in the layout's field it goes to.
enum class CasasDecimais {
    Moeda,          // 2: values in reais
    Percentual,     // 2 to 4: rates
    Quantidade,     // 4: quantities
    ValorUnitario,  // 2 to 10: unit values
    Peso,           // 3: weights in kg
};

// A number as the page writes it ("1.234,5600": dots separate thousands,
// the comma starts the decimals) as an exact decimal with the field's
// decimals, rounded half up on the digits ("1234.56" for money); "0" with
// those decimals when the value is not a number (empty included).
DecimalTexto numeroPagina(std::string_view valor, CasasDecimais casas);

// The amounts the page writes with a decimal point instead of a comma (the
// approximate value of the taxes): a value with a dot and no comma gets its
// first dot turned into a comma, for numeroPagina.
std::string pontoDecimalPagina(std::string_view valor);

// A date "dd/mm/yyyy" (day, month and year taken at their places) as
// "yyyy-mm-dd"; empty for an empty value. Throws ErroPaginaPortal when the
// value holds no valid date.
std::string dataPagina(std::string_view valor);

// The codes layout 4.00 accepts in the fields the page shows as codes,
// separated by blanks.
namespace codigos_nfe {
inline constexpr std::string_view procEmi = "0 1 2 3";
inline constexpr std::string_view tpImp = "0 1 2 3 4 5";
inline constexpr std::string_view tpEmis = "1 2 3 4 5 6 7 9";
inline constexpr std::string_view finNFe = "1 2 3 4 5 6";
inline constexpr std::string_view tpNF = "0 1";
inline constexpr std::string_view indPag = "0 1 2";  // ide/indPag of the layouts before 4.00
inline constexpr std::string_view modFrete = "0 1 2 3 4 9";
inline constexpr std::string_view orig = "0 1 2 3 4 5 6 7 8";
inline constexpr std::string_view modBC = "0 1 2 3";
inline constexpr std::string_view modBCST = "0 1 2 3 4 5 6";
}  // namespace codigos_nfe

// The value when it is one of `validos`; empty for an empty value. Throws
// ErroPaginaPortal ("Conteúdo inválido. " + value) for any other: the page
// gave something the document cannot hold.
std::string codigoPagina(std::string_view valor, std::string_view validos);

// Throws ErroPaginaPortal ("Conteúdo inválido. " + value) unless the value is
// empty or `grupo` (the layout group found for it) is not.
void confereCodigoPagina(std::string_view valor, std::string_view grupo);

}  // namespace fiscora
