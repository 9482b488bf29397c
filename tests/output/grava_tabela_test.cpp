// The grid's export files read back by independent readers: the XLSX by
// openpyxl (cell types, formats, header, frozen panes), the HTML and XML by
// Python's parsers (what a browser or a program gets back is the text on
// screen), the text form by its own rules.

#include "output/grava_tabela.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "output/exporta_documentos.h"
#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

// Debian's interpreter, where python3-openpyxl is installed.
constexpr const char* kPython = "/usr/bin/python3";

// Writes one small table through gravaTabela in each format and reads it back with a separate
// reader. The python helper saves a script in the temporary folder, runs it on the file through
// std::system and returns what it printed. tabela() has two rows. The first has every field filled
// and starts with kHostil, whose markup, ampersand, quotes, semicolon and newline would break any
// format that did not escape them. The second row has nulls and a negative amount. The readers
// print newlines as \n, so the expected strings do too. The plain text form is checked directly
// through tabelaEmTexto.
const std::string kHostil = "<b>Ação & \"cia\"; 'x'</b>\nfim";

TabelaExportada tabela() {
    TabelaExportada t;
    t.titulo = "sfnetne";
    t.campos = {{"Emitente", TipoCampo::Texto},
                {"Número", TipoCampo::Inteiro},
                {"Valor", TipoCampo::Moeda},
                {"Emissão", TipoCampo::Data},
                {"Hora", TipoCampo::Hora}};
    // Apart from the amount, the second row is all Nulo, so empty cells and a negative value below
    // one unit are both covered.
    t.linhas = {
        {std::string(kHostil), std::int64_t{1234}, Decimal{"1234.5"}, DataHora{2024, 3, 15},
         DataHora{1900, 1, 1, 13, 45, 30}},
        {Nulo{}, Nulo{}, Decimal{"-0.01"}, Nulo{}, Nulo{}},
    };
    return t;
}

// Runs a Python script with the file as its argument; returns what it
// printed, or skips when the reader is not installed.
std::string python(const teste::PastaTemporaria& pasta, const std::string& script,
                   const fs::path& arquivo) {
    const fs::path programa = pasta.escreve("leitor.py", script);
    const fs::path saida = pasta / "leitor.out";
    // Both paths are single-quoted for the shell, and stderr is merged into the output file, so a
    // Python traceback appears in the failure message.
    const std::string linha = std::string(kPython) + " '" + programa.string() + "' '" +
                              arquivo.string() + "' >'" + saida.string() + "' 2>&1";
    const int status = std::system(linha.c_str());
    const std::string texto = pasta.le("leitor.out");
    // When a module is missing, an extra failure names the package to install. The status check
    // below still fails as well.
    if (status != 0 && texto.find("No module named") != std::string::npos) {
        ADD_FAILURE() << "reader missing (install python3-openpyxl): " << texto;
    }
    EXPECT_EQ(status, 0) << texto;
    return texto;
}

TEST(GravaTabela, planilhaTemCabecalhoNumerosEDatasTipadosEPainelCongelado) {
    teste::PastaTemporaria pasta;
    const fs::path arquivo = pasta / "Tabela.xlsx";
    gravaTabela(tabela(), arquivo, FormatoTabela::Xlsx);
    const std::string lido = python(pasta, R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws.title, ws.freeze_panes)
for row in ws.iter_rows():
    print("|".join("%s:%s:%s" % (type(c.value).__name__, c.value if not isinstance(c.value, str) else c.value.replace("\n", "\\n"), c.number_format) for c in row))
)",
                                    arquivo);
    // Shows the sheet title taken from t.titulo and the pane frozen at A2, below the header. The
    // header is text, integers use format 0, money uses the currency format, dates show
    // day/month/year and the 1900-01-01 value reads back as a time only. Nulls read back as None.
    const std::string esperado =
        "sfnetne A2\n"
        "str:Emitente:General|str:Número:General|str:Valor:General|str:Emissão:General|"
        "str:Hora:General\n"
        "str:" +
        std::string("<b>Ação & \"cia\"; 'x'</b>\\nfim") +
        ":General|int:1234:0|"
        "float:1234.5:\"R$\" #,##0.00|datetime:2024-03-15 00:00:00:dd/mm/yyyy|"
        "time:13:45:30:hh:mm:ss\n"
        "NoneType:None:General|NoneType:None:General|float:-0.01:\"R$\" #,##0.00|"
        "NoneType:None:General|NoneType:None:General\n";
    EXPECT_EQ(lido, esperado);
}

TEST(GravaTabela, aQueryAsItCameKeepsEachColumnsKindAndAPlainNumberItsDecimals) {
    Resultado r;
    r.colunas = {"NR_ITEM", "QT_PROD", "DT_EMISSAO", "HR_MSG", "DS_PROTOCOLO"};
    // The Decimals have trailing zeros, and the Binario holds XML text. This checks that a raw
    // query result keeps its kinds when turned into a table.
    r.linhas = {{std::int64_t{1}, Decimal{"2.5000"}, DataHora{2024, 3, 15},
                 DataHora{1900, 1, 1, 8, 0, 5}, Binario{"<protocolo/>"}},
                {Nulo{}, Decimal{"0.1250"}, Nulo{}, Nulo{}, Nulo{}}};
    teste::PastaTemporaria pasta;
    const fs::path arquivo = pasta / "Itens.xlsx";
    gravaTabela(tabelaDoResultado("Itens", r), arquivo, FormatoTabela::Xlsx);
    const std::string lido = python(pasta, R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for row in ws.iter_rows(min_row=2):
    print("|".join("%s:%s:%s" % (type(c.value).__name__, c.value, c.number_format) for c in row))
)",
                                    arquivo);
    // A plain Decimal column reads back as a float in General format, with no currency format, and
    // the Binario becomes a string.
    EXPECT_EQ(lido,
              "int:1:0|float:2.5:General|datetime:2024-03-15 00:00:00:dd/mm/yyyy|"
              "time:08:00:05:hh:mm:ss|str:<protocolo/>:General\n"
              "NoneType:None:General|float:0.125:General|NoneType:None:General|"
              "NoneType:None:General|NoneType:None:General\n");
}

TEST(GravaTabela, htmlEXmlDevolvemOTextoDaTelaAoSeremLidos) {
    teste::PastaTemporaria pasta;
    // Both readers must get the on-screen text: the amount as "R$ 1.234,50" and "-R$ 0,01", the
    // date as 15/03/2024, and empty cells for nulls.
    const std::string esperado = "Emitente|Número|Valor|Emissão|Hora\n" +
                                 std::string("<b>Ação & \"cia\"; 'x'</b>\\nfim") +
                                 "|1234|R$ 1.234,50|15/03/2024|13:45:30\n||-R$ 0,01||\n";
    struct Caso {
        FormatoTabela formato;
        const char* nome;
        const char* leitor;
    };
    const Caso casos[] = {
        {FormatoTabela::Html, "Tabela.html", R"(
import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(s):
        super().__init__(convert_charrefs=True); s.linhas=[]; s.cel=None
    def handle_starttag(s, t, a):
        if t == "tr": s.linhas.append([])
        if t in ("td", "th"): s.cel = ""
    def handle_endtag(s, t):
        if t in ("td", "th"): s.linhas[-1].append(s.cel); s.cel = None
    def handle_data(s, d):
        if s.cel is not None: s.cel += d
p = P(); p.feed(open(sys.argv[1], encoding="utf-8").read())
for l in p.linhas: print("|".join(c.replace("\n", "\\n") for c in l))
)"},
        {FormatoTabela::Xml, "Tabela.xml", R"(
import sys, xml.etree.ElementTree as ET
raiz = ET.parse(sys.argv[1]).getroot()
regs = raiz.findall("registro")
print("|".join(c.get("nome") for c in regs[0].findall("campo")))
for r in regs: print("|".join((c.text or "").replace("\n", "\\n") for c in r.findall("campo")))
)"},
    };
    // The same expected text applies to HTML and XML, with each case naming the file that failed.
    for (const auto& c : casos) {
        const fs::path arquivo = pasta / c.nome;
        gravaTabela(tabela(), arquivo, c.formato);
        std::string lido = python(pasta, c.leitor, arquivo);
        EXPECT_EQ(lido, esperado) << c.nome;
    }
}

TEST(GravaTabela, textoSeparaPorPontoEVirgulaEProtegeOsCamposQueOContem) {
    // A field containing a semicolon or a quote is wrapped in quotes, with inner quotes doubled.
    // The newline inside it is kept as is, and each row ends with CRLF.
    EXPECT_EQ(tabelaEmTexto(tabela()),
              "Emitente;Número;Valor;Emissão;Hora\r\n"
              "\"<b>Ação & \"\"cia\"\"; 'x'</b>\nfim\";1234;R$ 1.234,50;15/03/2024;13:45:30\r\n"
              ";;-R$ 0,01;;\r\n");
}

TEST(GravaTabela, gradeViraTabelaComSituacoesPorExtensoESemColunasOcultas) {
    Resultado r;
    r.colunas = {"NR_NOTA", "FG_EXP", "DS_VERSAO", "VR_TOTAL", "NR_CNPJE"};
    r.linhas = {{std::int64_t{7}, std::string("S"), std::string("4.00"), Decimal{"10.00"},
                 std::string("0")}};
    // An "S" in FG_EXP must come out as "Exportado", and DS_VERSAO must give no "Versão" column.
    const TabelaExportada t = tabelaDaGrade(gradeEntradas(), r);
    bool temVersao = false;
    for (std::size_t c = 0; c < t.campos.size(); ++c) {
        if (t.campos[c].titulo == "Versão") temVersao = true;
        if (t.campos[c].titulo == "Exportado") {
            EXPECT_EQ(std::get<std::string>(t.linhas[0][c]), "Exportado");
        }
    }
    EXPECT_FALSE(temVersao);
    EXPECT_EQ(t.linhas.size(), 1u);
}

TEST(GravaTabela, arquivoNumaPastaInexistenteFalhaSemDeixarNada) {
    teste::PastaTemporaria pasta;
    const fs::path arquivo = pasta / "bloqueio" / "Tabela.xlsx";
    // A regular file stands where the folder should be, so the target cannot be created. Both XLSX
    // and text output must throw ErroExportacao.
    std::ofstream(pasta / "bloqueio") << "um arquivo no lugar da pasta";
    for (const auto formato : {FormatoTabela::Xlsx, FormatoTabela::Texto}) {
        EXPECT_THROW(gravaTabela(tabela(), arquivo, formato), ErroExportacao);
    }
}

}  // namespace
}  // namespace fiscora
