// The DACTE's blocks: stub, header, the parties, the cargo, the service's
// components, the tax, the originating documents, the observations, the
// modal, the reserved boxes, the system line and the marks.

#include <QColor>
#include <array>
#include <string_view>

#include "bloco_emitente.h"
#include "codigo_barras.h"
#include "configuracao_impressao.h"
#include "dacte_interno.h"
#include "formatos_impressao.h"

namespace fiscora::relatorio::dacte {
namespace {

// The issuer's box: no caption, a 22 mm logo, the name near the top.
constexpr LeiauteEmitente kLeiauteEmitente{
    .altura = 32,
    .rotulo = nullptr,
    .ladoLogo = 22,
    .topoLogo = 5,
    .topoNome = 1.5,
    .alturaNome = 8,
    .topoLinhas = 10,
    .alturaLinhas = 21.5,
};

using Codigos = std::vector<std::pair<std::string_view, const char*>>;

// The names the layout prints for the document's codes.
const Codigos kTiposCTe{
    {"0", "NORMAL"}, {"1", "COMPLEMENTO DE VALORES"}, {"2", "ANULAÇÃO"}, {"3", "SUBSTITUTO"}};
// A code missing from a table, such as "5" here, is printed as the raw code by nome.
const Codigos kTiposServico{{"0", "NORMAL"},
                            {"1", "SUBCONTRATAÇÃO"},
                            {"2", "REDESPACHO"},
                            {"3", "REDESPACHO INTERMEDIÁRIO"},
                            {"4", "SERVIÇO VINCULADO A MULTIMODAL"},
                            {"6", "TRANSPORTE DE PESSOAS"},
                            {"7", "TRANSPORTE DE VALORES"},
                            {"8", "EXCESSO DE BAGAGEM"}};
const Codigos kTomadores{{"0", "REMETENTE"},
                         {"1", "EXPEDIDOR"},
                         {"2", "RECEBEDOR"},
                         {"3", "DESTINATÁRIO"},
                         {"4", "OUTROS"}};
const Codigos kFormasPagamento{{"0", "PAGO"}, {"1", "A PAGAR"}, {"2", "OUTROS"}};
// The codes are matched as exact strings, so "1" does not find "01".
const Codigos kUnidades{{"00", "M3"},      {"01", "KG"},     {"02", "TON"},
                        {"03", "UNIDADE"}, {"04", "LITROS"}, {"05", "MMBTU"}};

// A linear search. An unknown code is printed as given, and an empty code prints nothing.
QString nome(const Codigos& codigos, const std::string& codigo) {
    for (const auto& [c, n] : codigos)
        if (codigo == c) return QString::fromUtf8(n);
    return qs(codigo);
}

struct Campo {
    const char* rotulo;
    double largura;  // mm; the last field takes what is left
    QString valor;
    Qt::Alignment alinhamento = Qt::AlignLeft;
};

// Fields are laid left to right. The last one fills the rest of the width, so its own largura is
// ignored (0 at the call sites). For example, the header's first row uses 12+12+24+14+30+26 = 118
// mm, and on a 198.9 mm line the protocol gets 80.9 mm.
void linhaCampos(Desenho& d, double x, double y, double l, const std::vector<Campo>& campos,
                 double pontos = 7.5) {
    double xc = x;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        const double lc = i + 1 == campos.size() ? x + l - xc : campos[i].largura;
        d.campo(xc, y, lc, kLinhaCampo, QString::fromUtf8(campos[i].rotulo), campos[i].valor,
                campos[i].alinhamento, pontos);
        xc += lc;
    }
}

// A grid of captioned cells and the rows it takes on the first page; the
// cells beyond its last row are printed with the observations, which flow
// onto the next pages, so that a long list never pushes the blocks below it
// off the page.
struct Grade {
    // porLinha is the number of cells per row; minimo and maximo bound the rows reserved on the
    // first page.
    std::size_t porLinha, minimo, maximo;
    std::size_t linhas(std::size_t campos) const {
        // The number of rows is the cell count divided by porLinha, rounded up, then clamped. For
        // components (4, 2, 3): 9 cells give 3 rows, 1 cell gives 1 row raised to 2, and 0 cells
        // also give 2. Quantities have a minimum of 0, so none take no row.
        return std::clamp((campos + porLinha - 1) / porLinha, minimo, maximo);
    }
    // The cells the first page can show; the modal's grid shows 5 × 4 = 20.
    std::size_t cabem() const { return porLinha * maximo; }
};
constexpr Grade kGradeQuantidades{6, 0, 2};
constexpr Grade kGradeComponentes{4, 2, 3};
constexpr Grade kGradeModal{5, 1, 4};

// Cells are placed row by row in equal widths of l / porLinha. Any cell past cabem() is skipped
// here and reaches the page through excedentes.
void grade(Desenho& d, double x, double y, double l, const std::vector<CampoModal>& campos,
           const Grade& forma, Qt::Alignment alinhamento = Qt::AlignLeft) {
    const double lc = l / static_cast<double>(forma.porLinha);
    for (std::size_t i = 0; i < std::min(campos.size(), forma.cabem()); ++i) {
        const auto coluna = static_cast<double>(i % forma.porLinha);
        const auto linha = static_cast<double>(i / forma.porLinha);
        d.campo(x + coluna * lc, y + linha * kLinhaCampo, lc, kLinhaCampo, campos[i].rotulo,
                campos[i].valor, alinhamento, 7.5);
    }
}

// The cells that the grid leaves out, as one line of the observations.
std::string excedentes(const char* titulo, const std::vector<CampoModal>& campos,
                       const Grade& forma) {
    // An empty result is dropped by the join in textoObservacoes, so no line appears.
    if (campos.size() <= forma.cabem()) return {};
    QString r = QString::fromUtf8(titulo) + QStringLiteral(" (continuação): ");
    for (std::size_t i = forma.cabem(); i < campos.size(); ++i) {
        // "; " goes only between cells, not before the first.
        if (i > forma.cabem()) r += QStringLiteral("; ");
        r += campos[i].rotulo + QStringLiteral(": ") + campos[i].valor;
    }
    return r.toStdString();
}

// An empty amount is printed as zero rather than left blank.
QString valor(const std::string& decimal) {
    return qs(decimalBr(decimal.empty() ? "0.00" : decimal, 2, 2));
}

// A foreign identifier is shown instead of a CNPJ/CPF whenever it is filled.
QString documento(const Participante& p) {
    if (!p.idEstrangeiro.empty()) return qs(p.idEstrangeiro);
    return qs(cnpjCpfFormatado(p.documento()));
}

// Each part joins only when filled. For example, "Rua A", "10" and "Centro" give "Rua A, 10 -
// Centro".
QString endereco(const Participante& p) {
    std::string r = p.endereco.xLgr;
    if (!p.endereco.nro.empty()) r += ", " + p.endereco.nro;
    if (!p.xCpl.empty()) r += " " + p.xCpl;
    if (!p.endereco.xBairro.empty()) r += " - " + p.endereco.xBairro;
    return qs(r);
}

// A party's box: its role and name, address, city and CEP, documents, phone.
void participante(Desenho& d, double x, double y, double l, double a, const char* papel,
                  const Participante& p) {
    d.caixa(x, y, l, a);
    // Row heights are 2.7 mm, and 3.6 mm for the first. With 0.5 mm on top, the five rows take 0.5
    // + 3.6 + 4 × 2.7 = 14.9 mm.
    const double lr = 24;  // the captions' column
    const double lh = 2.7;
    const std::array<std::pair<const char*, QString>, 5> linhas{{
        {papel, qs(p.xNome)},
        {"ENDEREÇO", endereco(p)},
        {"MUNICÍPIO",
         qs(p.endereco.xMun) + (p.endereco.UF.empty() ? QString() : " - " + qs(p.endereco.UF)) +
             (p.endereco.CEP.empty() ? QString() : "   CEP " + qs(cepFormatado(p.endereco.CEP)))},
        {"CNPJ/CPF",
         documento(p) + (p.IE.empty() ? QString() : "   INSCRIÇÃO ESTADUAL " + qs(p.IE))},
        {"FONE", qs(p.fone)},
    }};
    double yl = y + 0.5;
    for (const auto& [rotulo, texto] : linhas) {
        // The first row is found by comparing the caption's pointer with papel, the pointer that
        // row was built from.
        const bool primeira = rotulo == papel;
        d.texto(x + 0.6, yl, lr - 0.6, lh, QString::fromUtf8(rotulo), primeira ? 5.5 : kFonteMinima,
                Qt::AlignLeft | Qt::AlignVCenter, primeira);
        // Captions are always printed. The values appear when the party is present or the text has
        // content.
        if (p.presente || !texto.isEmpty())
            d.texto(x + lr, yl, l - lr - 0.6, primeira ? lh + 0.4 : lh, texto, primeira ? 7 : 6.5,
                    Qt::AlignLeft | Qt::AlignVCenter, primeira);
        yl += primeira ? lh + 0.9 : lh;
    }
}

// The time is appended only when horaBr yields one.
std::string dataHora(const DataHoraDocumento& data) {
    const std::string hora = horaBr(data);
    return dataBr(data) + (hora.empty() ? "" : " " + hora);
}

}  // namespace

// The stub has a 5.5 mm declaration strip, then 13 mm of signature fields, with a 34 mm box for
// the number at the right and a dashed cut line at 19.8 mm. The height returned is the constant
// kCanhoto, not one measured from what is drawn.
double canhoto(Desenho& d, const Contexto& c, double y) {
    const Geometria& g = c.g;
    const double caixaNumero = 34;
    const double lt = g.l - caixaNumero;
    d.caixa(g.x, y, lt, 5.5);
    d.texto(g.x + 0.6, y + 0.3, lt - 1.2, 5,
            QStringLiteral("DECLARO QUE RECEBI OS VOLUMES DESTE CONHECIMENTO EM PERFEITO ESTADO "
                           "PELO QUE DOU POR CUMPRIDO O PRESENTE CONTRATO DE TRANSPORTE"),
            6.5, Qt::AlignCenter, true);
    const double y2 = y + 5.5;
    const double a2 = 13;
    d.campo(g.x, y2, 52, a2 / 2, QStringLiteral("NOME"), {});
    d.campo(g.x, y2 + a2 / 2, 52, a2 / 2, QStringLiteral("RG"), {});
    // The signature fills between the 52 mm name/RG column and the 56 mm date column. With lt =
    // 198.9 − 34 = 164.9 mm, it is 56.9 mm wide.
    d.campo(g.x + 52, y2, lt - 52 - 56, a2, QStringLiteral("ASSINATURA / CARIMBO"), {});
    const double xd = g.x + lt - 56;
    d.campo(xd, y2, 56, a2 / 2, QStringLiteral("TÉRMINO DA PRESTAÇÃO - DATA/HORA"), {});
    d.campo(xd, y2 + a2 / 2, 56, a2 / 2, QStringLiteral("INÍCIO DA PRESTAÇÃO - DATA/HORA"), {});
    d.caixa(g.x + lt, y, caixaNumero, 18.5);
    d.texto(g.x + lt, y + 1.5, caixaNumero, 5, QStringLiteral("CT-e"), 11, Qt::AlignCenter, true);
    d.texto(g.x + lt, y + 7.5, caixaNumero, 4.5, "Nº " + qs(numeroDocumento(c.cte.nCT)), 9,
            Qt::AlignCenter, true);
    d.texto(g.x + lt, y + 12, caixaNumero, 4.5, "SÉRIE " + qs(serieDocumento(c.cte.serie)), 9,
            Qt::AlignCenter, true);
    d.linha(g.x, y + 19.8, g.x + g.l, y + 19.8, 0.2, Qt::DashLine);
    return kCanhoto;
}

// There are three columns: the issuer's 80 mm, the DACTE box's 38 mm, and the key's remainder.
// Three rows of fields follow at y + 32, and the height returned is the constant kCabecalho.
double cabecalho(Desenho& d, const Contexto& c, double y, int folha) {
    const CTe& t = c.cte;
    const Geometria& g = c.g;
    const double lEmit = 80;
    const double lDacte = 38;
    const double xChave = g.x + lEmit + lDacte;
    const double lChave = g.x + g.l - xChave;

    // Issuer: the address with the CEP, the registrations and the phone.
    std::string e = endereco(t.emit).toStdString();
    // Parts are separated by newlines because blocoEmitente prints the lines one per line.
    e += "\n" + t.emit.endereco.xMun + " - " + t.emit.endereco.UF;
    if (!t.emit.endereco.CEP.empty()) e += " - CEP " + cepFormatado(t.emit.endereco.CEP);
    e += "\nCNPJ/CPF: " + documento(t.emit).toStdString();
    if (!t.emit.IE.empty()) e += "   IE: " + t.emit.IE;
    if (!t.emit.fone.empty()) e += "\nFone: " + t.emit.fone;
    blocoEmitente(d, g.x, y, lEmit, kLeiauteEmitente, c.logo, qs(t.emit.xNome), qs(e));

    // The DACTE box and the modal.
    const double xd = g.x + lEmit;
    d.caixa(xd, y, lDacte, 20);
    d.texto(xd, y + 1.5, lDacte, 6, QStringLiteral("DACTE"), 13, Qt::AlignCenter, true);
    d.texto(xd + 1, y + 8.5, lDacte - 2, 10,
            QStringLiteral("DOCUMENTO AUXILIAR DO CONHECIMENTO DE TRANSPORTE ELETRÔNICO"), 6.5,
            Qt::AlignCenter);
    d.campo(xd, y + 20, lDacte, 12, QStringLiteral("MODAL"), nomeModal(t), Qt::AlignCenter, 9,
            true);

    // The key: barcode, the digits in groups, where to check it.
    d.caixa(xChave, y, lChave, 13);
    const CodigoBarras barras = codigo128(t.chave);
    // The barcode gets 0.3 mm per module, but never more than the key box less 6 mm, and is
    // centred. For example, 200 modules give 60 mm, leaving (80.9 − 60) / 2 ≈ 10.45 mm on each
    // side of an 80.9 mm box.
    const double lBarras = std::min(lChave - 6, barras.modulos * 0.3);
    d.codigoBarras(xChave + (lChave - lBarras) / 2, y + 1.2, lBarras, 10.6, barras);
    d.campo(xChave, y + 13, lChave, 8, QStringLiteral("CHAVE DE ACESSO"),
            qs(chaveEmGrupos(t.chave)), Qt::AlignCenter, 8, true);
    d.caixa(xChave, y + 21, lChave, 11);
    // Any tpEmis other than "1" counts as contingency. Its wording is used only when no protocol
    // number was given.
    const bool contingencia = !t.tpEmis.empty() && t.tpEmis != "1";
    const QString consulta =
        contingencia && t.nProt.empty()
            ? QStringLiteral(
                  "DACTE EMITIDO EM CONTINGÊNCIA (tpEmis %1)\nConsulta de "
                  "autenticidade no portal nacional do CT-e "
                  "www.cte.fazenda.gov.br/portal")
                  .arg(qs(t.tpEmis))
            : QStringLiteral(
                  "Consulta de autenticidade no portal nacional do CT-e, no site da "
                  "Sefaz Autorizadora, ou em www.cte.fazenda.gov.br/portal");
    d.texto(xChave + 1, y + 21.5, lChave - 2, 10, consulta, 7, Qt::AlignCenter);

    // The protocol number is followed by the receipt date and time when known.
    std::string protocolo = t.nProt;
    if (!t.dhRecbto.empty()) protocolo += " - " + dataHoraBr(t.dhRecbto);
    const double y1 = y + 32;
    linhaCampos(
        d, g.x, y1, g.l,
        {{"MODELO", 12, qs(t.mod), Qt::AlignCenter},
         {"SÉRIE", 12, qs(serieDocumento(t.serie)), Qt::AlignCenter},
         {"NÚMERO", 24, qs(numeroDocumento(t.nCT)), Qt::AlignCenter},
         {"FL", 14, QStringLiteral("FOLHA %1/%2").arg(folha).arg(c.folhas), Qt::AlignCenter},
         {"DATA E HORA DE EMISSÃO", 30, qs(dataHora(t.emissao)), Qt::AlignCenter},
         {"INSC. SUFRAMA DO DEST.", 26, {}},
         {"PROTOCOLO DE AUTORIZAÇÃO DE USO", 0, qs(protocolo), Qt::AlignCenter}});
    std::vector<Campo> tipos{
        {"TIPO DO CT-E", 30, nome(kTiposCTe, t.tpCTe), Qt::AlignCenter},
        {"TIPO DO SERVIÇO", 38, nome(kTiposServico, t.tpServ), Qt::AlignCenter},
        {"TOMADOR DO SERVIÇO", 30, nome(kTomadores, t.toma), Qt::AlignCenter}};
    // Without a payment form the column is left out, and the CFOP, as the last field, widens to
    // take its room.
    if (!t.forPag.empty())
        tipos.push_back(
            {"FORMA DE PAGAMENTO", 20, nome(kFormasPagamento, t.forPag), Qt::AlignCenter});
    tipos.push_back({"CFOP - NATUREZA DA PRESTAÇÃO", 0, qs(t.CFOP + " - " + t.natOp)});
    linhaCampos(d, g.x, y1 + kLinhaCampo, g.l, tipos);
    linhaCampos(d, g.x, y1 + 2 * kLinhaCampo, g.l,
                {{"INÍCIO DA PRESTAÇÃO", g.l / 2, qs(t.xMunIni + " - " + t.UFIni)},
                 {"TÉRMINO DA PRESTAÇÃO", 0, qs(t.xMunFim + " - " + t.UFFim)}});
    return kCabecalho;
}

// Four parties fill a 2 × 2 grid; the right column takes g.l − meia, so odd widths lose nothing.
// The payer runs across beneath them.
double participantes(Desenho& d, const Contexto& c, double y) {
    const CTe& t = c.cte;
    const Geometria& g = c.g;
    const double meia = g.l / 2;
    participante(d, g.x, y, meia, kParticipante, "REMETENTE", t.rem);
    participante(d, g.x + meia, y, g.l - meia, kParticipante, "DESTINATÁRIO", t.dest);
    participante(d, g.x, y + kParticipante, meia, kParticipante, "EXPEDIDOR", t.exped);
    participante(d, g.x + meia, y + kParticipante, g.l - meia, kParticipante, "RECEBEDOR", t.receb);
    // The payer across the page, in three lines.
    const double yt = y + 2 * kParticipante;
    const Participante& p = t.tomador();
    d.caixa(g.x, yt, g.l, kTomador);
    const std::array<QString, 3> linhas{
        QStringLiteral("TOMADOR DO SERVIÇO  ") + qs(p.xNome),
        QStringLiteral("ENDEREÇO  ") + endereco(p) + QStringLiteral("   MUNICÍPIO  ") +
            qs(p.endereco.xMun) + " - " + qs(p.endereco.UF) + QStringLiteral("   CEP  ") +
            qs(cepFormatado(p.endereco.CEP)),
        QStringLiteral("CNPJ/CPF  ") + documento(p) + QStringLiteral("   INSCRIÇÃO ESTADUAL  ") +
            qs(p.IE) + QStringLiteral("   FONE  ") + qs(p.fone)};
    // Three lines, 3.3 mm apart, start 0.5 mm into the box. The first is bold at 7 pt.
    for (std::size_t i = 0; i < linhas.size(); ++i)
        d.texto(g.x + 0.6, yt + 0.5 + 3.3 * static_cast<double>(i), g.l - 1.2, 3.3, linhas[i],
                i == 0 ? 7 : 6.5, Qt::AlignLeft | Qt::AlignVCenter, i == 0);
    return 2 * kParticipante + kTomador;
}

namespace {

// The same list feeds the grid and excedentes, so the cells in the overflow continue in the same
// order.
std::vector<CampoModal> quantidadesCarga(const CTe& cte) {
    std::vector<CampoModal> quantidades;
    for (const QuantidadeCarga& q : cte.carga.quantidades)
        quantidades.push_back({qs(q.tpMed).toUpper() + " / " + nome(kUnidades, q.cUnid),
                               qs(decimalBr(q.qCarga, 0, 4))});
    return quantidades;
}

std::vector<CampoModal> componentesServico(const CTe& cte) {
    std::vector<CampoModal> campos;
    for (const ComponenteCTe& comp : cte.componentes)
        campos.push_back({qs(comp.xNome).toUpper(), valor(comp.vComp)});
    return campos;
}

}  // namespace

// One row of fields plus the quantity grid's rows. For example, 7 quantities give 2 grid rows, so
// 3 × kLinhaCampo; no quantities give 1 × kLinhaCampo.
double alturaCarga(const CTe& cte) {
    const auto linhas = kGradeQuantidades.linhas(cte.carga.quantidades.size());
    return kLinhaCampo * (1 + static_cast<double>(linhas));
}

double carga(Desenho& d, const Contexto& c, double y) {
    const CargaCTe& k = c.cte.carga;
    const Geometria& g = c.g;
    // The product takes 86 mm, the other characteristics 70 mm, and the total the rest, aligned
    // right.
    linhaCampos(d, g.x, y, g.l,
                {{"PRODUTO PREDOMINANTE", 86, qs(k.proPred)},
                 {"OUTRAS CARACTERÍSTICAS DA CARGA", 70, qs(k.xOutCat)},
                 {"VALOR TOTAL DA CARGA", 0, valor(k.vCarga), Qt::AlignRight}});
    grade(d, g.x, y + kLinhaCampo, g.l, quantidadesCarga(c.cte), kGradeQuantidades, Qt::AlignRight);
    return alturaCarga(c.cte);
}

double alturaComponentes(const CTe& cte) {
    return kTitulo +
           kLinhaCampo * static_cast<double>(kGradeComponentes.linhas(cte.componentes.size()));
}

// The component grid sits on the left, and a 46 mm column holds the two totals, each half the
// grid's height.
double componentes(Desenho& d, const Contexto& c, double y) {
    const CTe& t = c.cte;
    const Geometria& g = c.g;
    d.tituloBloco(g.x, y, g.l, QStringLiteral("COMPONENTES DO VALOR DA PRESTAÇÃO DO SERVIÇO"));
    y += kTitulo;
    const double lTotais = 46;
    const double lGrade = g.l - lTotais;
    // The height comes from alturaComponentes, the function that planning used, so the drawing and
    // the plan agree.
    const double a = alturaComponentes(t) - kTitulo;
    d.caixa(g.x, y, lGrade, a);
    grade(d, g.x, y, lGrade, componentesServico(t), kGradeComponentes, Qt::AlignRight);
    d.campo(g.x + lGrade, y, lTotais, a / 2, QStringLiteral("VALOR TOTAL DO SERVIÇO"),
            valor(t.vTPrest), Qt::AlignRight, 9, true);
    d.campo(g.x + lGrade, y + a / 2, lTotais, a / 2, QStringLiteral("VALOR A RECEBER"),
            valor(t.vRec), Qt::AlignRight, 9, true);
    return kTitulo + a;
}

double imposto(Desenho& d, const Contexto& c, double y) {
    const ImpostoCTe& i = c.cte.imposto;
    const Geometria& g = c.g;
    d.tituloBloco(g.x, y, g.l, QStringLiteral("INFORMAÇÕES RELATIVAS AO IMPOSTO"));
    QString situacao = qs(i.CST);
    // The situation shows the CST. The ICMSSN group replaces it with Simples Nacional, and
    // ICMSOutraUF adds the state of origin.
    if (i.grupo == "ICMSSN")
        situacao = QStringLiteral("SIMPLES NACIONAL");
    else if (i.grupo == "ICMSOutraUF")
        situacao += QStringLiteral(" - ICMS DEVIDO À UF DE ORIGEM");
    const auto dir = Qt::AlignRight;
    QString st;
    // ICMS ST is left blank when absent, where valor would print zero.
    if (!i.vICMSSTRet.empty()) st = valor(i.vICMSSTRet);
    linhaCampos(d, g.x, y + kTitulo, g.l,
                {{"SITUAÇÃO TRIBUTÁRIA", 58, situacao},
                 {"BASE DE CÁLCULO", 30, valor(i.vBC), dir},
                 {"ALÍQ ICMS", 20, valor(i.pICMS), dir},
                 {"VALOR ICMS", 30, valor(i.vICMS), dir},
                 {"% RED. BC ICMS", 20, valor(i.pRedBC), dir},
                 {"ICMS ST", 0, st, dir}});
    return kTitulo + kLinhaCampo;
}

// Two documents share a row, rounded up: 5 documents give 3 rows.
std::size_t linhasDocumentos(const CTe& cte) {
    return (cte.documentos.size() + 1) / 2;
}

// The title plus a 3 mm band of column captions; documentos draws its rule at that 3 mm.
double alturaCabecalhoDocumentos() {
    return kTitulo + 3;
}

// `a` covers the title and the frame. Each half has three columns of 14, 30 and meia − 44 mm; on a
// 198.9 mm page the last is 55.45 mm.
void documentos(Desenho& d, const Contexto& c, double y, double a, std::size_t inicio,
                std::size_t fim, bool continuacao) {
    const Geometria& g = c.g;
    d.tituloBloco(g.x, y, g.l,
                  continuacao ? QStringLiteral("DOCUMENTOS ORIGINÁRIOS (CONTINUAÇÃO)")
                              : QStringLiteral("DOCUMENTOS ORIGINÁRIOS"));
    y += kTitulo;
    a -= kTitulo;
    d.caixa(g.x, y, g.l, a);
    const double meia = g.l / 2;
    const std::array<double, 3> larguras{14, 30, meia - 44};
    const std::array<const char*, 3> rotulos{"TIPO DOC", "CNPJ/CPF EMITENTE",
                                             "SÉRIE/NRO. DOCUMENTO OU CHAVE DE ACESSO"};
    for (int lado = 0; lado < 2; ++lado) {
        double x = g.x + lado * meia;
        for (std::size_t k = 0; k < 3; ++k) {
            d.texto(x + 0.6, y + 0.3, larguras[k] - 1.2, 2.4, QString::fromUtf8(rotulos[k]),
                    kFonteMinima, Qt::AlignLeft | Qt::AlignVCenter);
            x += larguras[k];
        }
    }
    d.linha(g.x, y + 3, g.x + g.l, y + 3);
    d.linha(g.x + meia, y, g.x + meia, y + a);
    double yl = y + 3.2;
    for (std::size_t linha = inicio; linha < fim; ++linha) {
        for (std::size_t lado = 0; lado < 2; ++lado) {
            const std::size_t k = 2 * linha + lado;
            // With an odd count, the right half of the last row stays empty.
            if (k >= c.cte.documentos.size()) break;
            const DocumentoOriginario& doc = c.cte.documentos[k];
            QString tipo, emitente, numero;
            // For NF-e and DC-e the issuer is read from the key only when the key has 44
            // characters; otherwise it is left blank.
            if (doc.grupo == "infNFe" || doc.grupo == "infDCe") {
                tipo = doc.grupo == "infNFe" ? QStringLiteral("NF-E") : QStringLiteral("DC-E");
                // The issuer's CNPJ stands in the key, after the state and the month.
                if (doc.chave.size() == 44)
                    emitente = qs(cnpjCpfFormatado(std::string_view(doc.chave).substr(6, 14)));
                numero = qs(chaveEmGrupos(doc.chave));
            } else if (doc.grupo == "infNF") {
                tipo = QStringLiteral("NF");
                // For other documents, the sender's document is shown as the issuer.
                emitente = documento(c.cte.rem);
                numero = qs(doc.serie + " / " + doc.nDoc);
            } else {
                tipo = qs(doc.descOutros.empty() ? "OUTROS" : doc.descOutros).toUpper();
                emitente = documento(c.cte.rem);
                numero = qs(doc.nDoc);
            }
            double x = g.x + static_cast<double>(lado) * meia;
            const std::array<QString, 3> textos{tipo, emitente, numero};
            for (std::size_t col = 0; col < 3; ++col) {
                d.texto(x + 0.6, yl, larguras[col] - 1.2, kLinhaDocumento, textos[col], 6.5,
                        Qt::AlignLeft | Qt::AlignVCenter);
                x += larguras[col];
            }
        }
        yl += kLinhaDocumento;
    }
}

// The parts are joined with newlines in a fixed order, and empty parts are skipped. The grids'
// overflows come last, so every cell the first page cannot hold is still printed.
QString textoObservacoes(const CTe& t) {
    std::string texto;
    auto junta = [&texto](const std::string& parte) {
        if (parte.empty()) return;
        if (!texto.empty()) texto += "\n";
        texto += parte;
    };
    // The same contingency test as in the header.
    if (!t.tpEmis.empty() && t.tpEmis != "1")
        junta("DACTE emitido em contingência (tpEmis " + t.tpEmis + ")");
    junta(t.xObs);
    for (const ObservacaoCTe& o : t.observacoes)
        junta(o.xCampo.empty() ? o.xTexto : o.xCampo + ": " + o.xTexto);
    if (!t.imposto.infAdFisco.empty()) junta("Inf. fisco: " + t.imposto.infAdFisco);
    junta(excedentes("Quantidades da carga", quantidadesCarga(t), kGradeQuantidades));
    junta(
        excedentes("Componentes do valor da prestação", componentesServico(t), kGradeComponentes));
    junta(excedentes("Informações do modal", camposModal(t), kGradeModal));
    return qs(texto);
}

// The lines are inset 0.6 mm on each side, the same width that observacoes gives d.linhas.
double larguraObservacoes(const Geometria& g) {
    return g.l - 1.2;
}

// `a` is the box alone, without the title above it.
void observacoes(Desenho& d, const Contexto& c, double y, double a,
                 const std::vector<QString>& linhas, bool continuacao) {
    const Geometria& g = c.g;
    d.tituloBloco(
        g.x, y, g.l,
        continuacao ? QStringLiteral("OBSERVAÇÕES (CONTINUAÇÃO)") : QStringLiteral("OBSERVAÇÕES"));
    y += kTitulo;
    d.caixa(g.x, y, g.l, a);
    d.linhas(g.x + 0.6, y + 0.6, g.l - 1.2, linhas, kFonteObservacoes);
}

// The modal grid reserves 1 to 4 rows of 5 cells.
double alturaModal(const CTe& cte) {
    return kTitulo + kLinhaCampo * static_cast<double>(kGradeModal.linhas(camposModal(cte).size()));
}

double modal(Desenho& d, const Contexto& c, double y) {
    const Geometria& g = c.g;
    d.tituloBloco(g.x, y, g.l, "INFORMAÇÕES ESPECÍFICAS DO MODAL " + nomeModal(c.cte));
    const auto campos = camposModal(c.cte);
    const double a = alturaModal(c.cte) - kTitulo;
    d.caixa(g.x, y + kTitulo, g.l, a);
    grade(d, g.x, y + kTitulo, g.l, campos, kGradeModal);
    return kTitulo + a;
}

// The issuer's part takes 60% of the width and the tax authority's part the remaining 40%.
double reservado(Desenho& d, const Contexto& c, double y) {
    const Geometria& g = c.g;
    const double meia = g.l * 0.6;
    d.campo(g.x, y, meia, kReservado, QStringLiteral("USO EXCLUSIVO DO EMISSOR DO CT-E"), {});
    d.campo(g.x + meia, y, g.l - meia, kReservado, QStringLiteral("RESERVADO AO FISCO"), {});
    return kReservado;
}

// The system line is drawn at the bottom edge of the printable area.
void rodape(Desenho& d, const Contexto& c) {
    d.linhaSistema(c.g.x, c.g.y + c.g.a, c.g.l, kRodape);
}

// The cancellation text is given only for a cancelled CT-e. tpAmb "2" is the CT-e standard's
// homologation environment.
void marcas(Desenho& d, const Contexto& c) {
    d.marcasDocumento(c.g.x, c.g.y, c.g.l, c.g.a,
                      c.opcoes.cancelado ? QStringLiteral("CT-e CANCELADO") : QString(),
                      c.cte.tpAmb == "2");
}

}  // namespace fiscora::relatorio::dacte
