// The DANFE's fixed blocks: stub, header, recipient, duplicates, tax totals,
// carrier, ISSQN, additional information, the system line and the marks of
// homologation and cancellation.

#include <QColor>
#include <array>

#include "bloco_emitente.h"
#include "codigo_barras.h"
#include "configuracao_impressao.h"
#include "danfe_interno.h"
#include "formatos_impressao.h"

namespace fiscora::relatorio::danfe {
namespace {

// The issuer's box: captioned, a 24 mm logo, the address below the name.
constexpr LeiauteEmitente kLeiauteEmitente{
    .altura = 32,
    .rotulo = "IDENTIFICAÇÃO DO EMITENTE",
    .ladoLogo = 24,
    .topoLogo = 4,
    .topoNome = 3,
    .alturaNome = 9,
    .topoLinhas = 12.5,
    .alturaLinhas = 18.5,
};

// One captioned field of a row. largura is in portrait millimetres and is scaled by the geometry;
// for the last field of a row it is never read, because that field takes whatever width remains.
struct Campo {
    const char* rotulo;
    double largura;  // of the portrait's 196 mm
    QString valor;
    Qt::Alignment alinhamento = Qt::AlignLeft;
};

// A row of fields across the block's width.
void linhaCampos(Desenho& d, const Geometria& g, double y, const std::vector<Campo>& campos,
                 double pontos = 8) {
    // Fields are laid left to right, each largura × escala wide. In portrait, escala is 1, so
    // NATUREZA DA OPERAÇÃO takes 110 mm and the protocol field takes the remaining 196 − 110 = 86
    // mm. An empty list draws nothing.
    double x = g.x;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        const auto& campo = campos[i];
        // The last field ends exactly at the block's edge, whatever rounding did.
        const double l = i + 1 == campos.size() ? g.x + g.l - x : campo.largura * g.escala();
        d.campo(x, y, l, kLinhaCampo, QString::fromUtf8(campo.rotulo), campo.valor,
                campo.alinhamento, pontos);
        x += l;
    }
}

// An empty total is passed on as "0.00", so a money field shows zero rather than staying blank,
// unlike the item table's numbers.
QString valor(const std::string& decimal) {
    return qs(decimalBr(decimal.empty() ? "0.00" : decimal, 2, 2));
}

// The number is added after a comma only when present, and the complement after a space: "Rua A",
// "10", "Sala 2" gives "Rua A, 10 Sala 2".
QString enderecoLinha(const Participante& p) {
    std::string r = p.endereco.xLgr;
    if (!p.endereco.nro.empty()) r += ", " + p.endereco.nro;
    if (!p.xCpl.empty()) r += " " + p.xCpl;
    return qs(r);
}

// A foreign identifier, when present, is printed as given and takes the place of the formatted
// CNPJ/CPF.
QString documento(const Participante& p) {
    if (!p.idEstrangeiro.empty()) return qs(p.idEstrangeiro);
    return qs(cnpjCpfFormatado(p.documento()));
}

// Codes 0 to 4 and 9 get their captions; any other code, including an empty one, is printed
// unchanged.
QString modalidadeFrete(const std::string& codigo) {
    static const std::array<std::pair<const char*, const char*>, 6> nomes{{
        {"0", "0-Por conta do Rem"},
        {"1", "1-Por conta do Dest"},
        {"2", "2-Por conta de Terceiros"},
        {"3", "3-Próprio por conta do Rem"},
        {"4", "4-Próprio por conta do Dest"},
        {"9", "9-Sem Transporte"},
    }};
    for (const auto& [c, nome] : nomes)
        if (codigo == c) return QString::fromUtf8(nome);
    return qs(codigo);
}

}  // namespace

// The receipt stub. Its left part, l − 40 wide, holds an 8 mm text and a 9 mm row with the date
// field (40 mm) and the signature field (the rest, 116 mm when l is 196). The right 40 mm box
// shows the number and series. The dashed cut line at 18.5 mm lies inside the fixed 20 mm that is
// returned, whatever l is.
double canhoto(Desenho& d, const Contexto& c, double x, double y, double l) {
    const NFe& n = c.nfe;
    const double caixaNumero = 40;
    const double lt = l - caixaNumero;
    d.caixa(x, y, lt, 8);
    std::string recebemos = "RECEBEMOS DE " + n.emit.xNome +
                            " OS PRODUTOS E/OU SERVIÇOS CONSTANTES DA NOTA FISCAL ELETRÔNICA "
                            "INDICADA AO LADO. EMISSÃO: " +
                            dataBr(n.emissao) + " VALOR TOTAL: R$ " + decimalBr(n.vNF, 2, 2);
    // The recipient's name is added only when the note has a recipient; texto shrinks the font if
    // the sentence does not fit in 7.4 mm.
    if (n.dest.presente) recebemos += " DESTINATÁRIO: " + n.dest.xNome;
    d.texto(x + 0.6, y + 0.3, lt - 1.2, 7.4, qs(recebemos), 6, Qt::AlignLeft | Qt::AlignVCenter);
    d.campo(x, y + 8, 40, 9, QStringLiteral("DATA DE RECEBIMENTO"), {});
    d.campo(x + 40, y + 8, lt - 40, 9, QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"),
            {});
    d.caixa(x + lt, y, caixaNumero, 17);
    d.texto(x + lt, y + 1, caixaNumero, 5, QStringLiteral("NF-e"), 11, Qt::AlignCenter, true);
    d.texto(x + lt, y + 6.5, caixaNumero, 4.5, "Nº " + qs(numeroDocumento(n.nNF)), 9,
            Qt::AlignCenter, true);
    d.texto(x + lt, y + 11, caixaNumero, 4.5, "SÉRIE " + qs(serieDocumento(n.serie)), 9,
            Qt::AlignCenter, true);
    d.linha(x, y + 18.5, x + l, y + 18.5, 0.2, Qt::DashLine);
    return kCanhoto;
}

// Column widths are 78 and 32 portrait millimetres, scaled, and the key column takes the rest (86
// mm in portrait). The boxes are 32 mm tall and two rows of fields follow, so the height is 32 + 2
// × 7.5 = 47, the kCabecalho that is returned. c.folhas must already hold the page total before
// any page is drawn.
double cabecalho(Desenho& d, const Contexto& c, double y, int folha) {
    const NFe& n = c.nfe;
    const Geometria& g = c.g;
    const double e = g.escala();
    const double lEmit = 78 * e;
    const double lDanfe = 32 * e;
    const double xChave = g.x + lEmit + lDanfe;
    const double lChave = g.x + g.l - xChave;

    // Issuer: the address with the district, the CEP and the phone.
    std::string endereco = enderecoLinha(n.emit).toStdString();
    if (!n.emit.endereco.xBairro.empty()) endereco += "\n" + n.emit.endereco.xBairro;
    if (!n.emit.endereco.CEP.empty()) endereco += " - CEP " + cepFormatado(n.emit.endereco.CEP);
    // The municipality and UF line is always added, even when both are empty.
    endereco += "\n" + n.emit.endereco.xMun + " - " + n.emit.endereco.UF;
    if (!n.emit.fone.empty()) endereco += "\nFone: " + n.emit.fone;
    blocoEmitente(d, g.x, y, lEmit, kLeiauteEmitente, c.logo, qs(n.emit.xNome), qs(endereco));

    // The DANFE box.
    const double xd = g.x + lEmit;
    d.caixa(xd, y, lDanfe, 32);
    d.texto(xd, y + 0.8, lDanfe, 5, QStringLiteral("DANFE"), 12, Qt::AlignCenter, true);
    d.texto(xd + 1, y + 5.8, lDanfe - 2, 5,
            QStringLiteral("DOCUMENTO AUXILIAR DA NOTA FISCAL ELETRÔNICA"), 6, Qt::AlignCenter);
    d.texto(xd + 2, y + 11.5, lDanfe - 12, 3, QStringLiteral("0 - ENTRADA"), 6.5, Qt::AlignLeft);
    d.texto(xd + 2, y + 14.5, lDanfe - 12, 3, QStringLiteral("1 - SAÍDA"), 6.5, Qt::AlignLeft);
    d.caixa(xd + lDanfe - 9, y + 11.8, 6, 5.5);
    // tpNF is printed exactly as stored, in the small box beside the ENTRADA/SAÍDA captions.
    d.texto(xd + lDanfe - 9, y + 11.8, 6, 5.5, qs(n.tpNF), 11, Qt::AlignCenter, true);
    d.texto(xd, y + 18.5, lDanfe, 4, "Nº " + qs(numeroDocumento(n.nNF)), 8, Qt::AlignCenter, true);
    d.texto(xd, y + 22.5, lDanfe, 4, "SÉRIE " + qs(serieDocumento(n.serie)), 8, Qt::AlignCenter,
            true);
    d.texto(xd, y + 26.5, lDanfe, 4, QStringLiteral("FOLHA %1/%2").arg(folha).arg(c.folhas), 8,
            Qt::AlignCenter, true);

    // The key: barcode, the digits in groups, where to check it.
    d.caixa(xChave, y, lChave, 13);
    const CodigoBarras barras = codigo128(n.chave);
    // Bars are drawn at 0.3 mm per module but capped at the column width less 6 mm, then centred.
    // A 200-module code would take 60 mm, within the portrait's 80 mm limit, starting (86 − 60) /
    // 2 = 13 mm from the box's left edge.
    const double lBarras = std::min(lChave - 6, barras.modulos * 0.3);
    d.codigoBarras(xChave + (lChave - lBarras) / 2, y + 1.2, lBarras, 10.6, barras);
    d.campo(xChave, y + 13, lChave, 8, QStringLiteral("CHAVE DE ACESSO"),
            qs(chaveEmGrupos(n.chave)), Qt::AlignCenter, 8, true);
    d.caixa(xChave, y + 21, lChave, 11);
    // Any non-empty tpEmis other than "1" counts as contingency, but the contingency text replaces
    // the usual consultation text only while there is no protocol number.
    const bool contingencia = !n.tpEmis.empty() && n.tpEmis != "1";
    const QString consulta =
        contingencia && n.nProt.empty()
            ? QStringLiteral(
                  "DANFE EMITIDO EM CONTINGÊNCIA (tpEmis %1)\nConsulta de autenticidade "
                  "no portal nacional da NF-e www.nfe.fazenda.gov.br/portal")
                  .arg(qs(n.tpEmis))
            : QStringLiteral(
                  "Consulta de autenticidade no portal nacional da NF-e "
                  "www.nfe.fazenda.gov.br/portal ou no site da Sefaz Autorizadora");
    d.texto(xChave + 1, y + 21.5, lChave - 2, 10, consulta, 7.5, Qt::AlignCenter);

    std::string protocolo = n.nProt;
    // The reception date and time follow the protocol number only when they are present; with no
    // protocol and no date, the field stays blank.
    if (!n.dhRecbto.empty()) protocolo += " - " + dataHoraBr(n.dhRecbto);
    // Both rows fill the 196 mm: 110 + 86, then 65 + 65 + 66.
    linhaCampos(d, g, y + 32,
                {{"NATUREZA DA OPERAÇÃO", 110, qs(n.natOp)},
                 {"PROTOCOLO DE AUTORIZAÇÃO DE USO", 86, qs(protocolo), Qt::AlignCenter}});
    linhaCampos(d, g, y + 32 + kLinhaCampo,
                {{"INSCRIÇÃO ESTADUAL", 65, qs(n.emit.IE)},
                 {"INSCRIÇÃO ESTADUAL DO SUBST. TRIBUT.", 65, qs(n.emit.IEST)},
                 {"CNPJ / CPF", 66, documento(n.emit)}});
    return kCabecalho;
}

// Three rows of fields under a title, each adding up to 196 mm (112+50+34, 92+46+24+34,
// 70+10+32+50+34), for a height of 3.5 + 3 × 7.5 = 26 mm. The emission date and the exit date and
// time come from the note, not from the participant.
double destinatario(Desenho& d, const Contexto& c, double y) {
    const NFe& n = c.nfe;
    const Participante& p = n.dest;
    d.tituloBloco(c.g.x, y, c.g.l, QStringLiteral("DESTINATÁRIO / REMETENTE"));
    y += kTitulo;
    linhaCampos(d, c.g, y,
                {{"NOME / RAZÃO SOCIAL", 112, qs(p.xNome)},
                 {"CNPJ / CPF", 50, documento(p), Qt::AlignCenter},
                 {"DATA DA EMISSÃO", 34, qs(dataBr(n.emissao)), Qt::AlignCenter}});
    linhaCampos(d, c.g, y + kLinhaCampo,
                {{"ENDEREÇO", 92, enderecoLinha(p)},
                 {"BAIRRO / DISTRITO", 46, qs(p.endereco.xBairro)},
                 {"CEP", 24, qs(cepFormatado(p.endereco.CEP)), Qt::AlignCenter},
                 {"DATA DA SAÍDA/ENTRADA", 34, qs(dataBr(n.saidaEntrada)), Qt::AlignCenter}});
    linhaCampos(d, c.g, y + 2 * kLinhaCampo,
                {{"MUNICÍPIO", 70, qs(p.endereco.xMun)},
                 {"UF", 10, qs(p.endereco.UF), Qt::AlignCenter},
                 {"FONE / FAX", 32, qs(p.fone)},
                 {"INSCRIÇÃO ESTADUAL", 50, qs(p.IE)},
                 {"HORA DA SAÍDA/ENTRADA", 34, qs(horaBr(n.saidaEntrada)), Qt::AlignCenter}});
    return kTitulo + 3 * kLinhaCampo;
}

// Eight duplicates fit per row, and the rows are rounded up: 9 duplicates need 2 rows, so the
// height is 3.5 + 2 × 7 = 17.5 mm. With none the block takes no space, and duplicatas returns this
// same value, so measuring and drawing agree.
double alturaDuplicatas(const NFe& nfe) {
    const auto n = nfe.cobranca.duplicatas.size();
    if (n == 0) return 0;
    const auto linhas = (n + kDuplicatasPorLinha - 1) / kDuplicatasPorLinha;
    return kTitulo + static_cast<double>(linhas) * kLinhaDuplicata;
}

double duplicatas(Desenho& d, const Contexto& c, double y) {
    const auto& dups = c.nfe.cobranca.duplicatas;
    if (dups.empty()) return 0;
    d.tituloBloco(c.g.x, y, c.g.l, QStringLiteral("FATURA / DUPLICATAS"));
    const double l = c.g.l / kDuplicatasPorLinha;
    for (std::size_t i = 0; i < dups.size(); ++i) {
        // Cells are filled row by row, l/8 wide (24.5 mm in portrait): duplicate 9 has index 9 and
        // lands in column 9 % 8 = 1 of row 9 / 8 = 1.
        const double x = c.g.x + static_cast<double>(i % kDuplicatasPorLinha) * l;
        const double yc =
            y + kTitulo + static_cast<double>(i / kDuplicatasPorLinha) * kLinhaDuplicata;
        d.caixa(x, yc, l, kLinhaDuplicata);
        const std::vector<QString> linhas{"Núm.: " + qs(dups[i].nDup),
                                          "Venc.: " + qs(dataBr(dups[i].dVenc)),
                                          "Valor: R$ " + qs(decimalBr(dups[i].vDup, 2, 2))};
        // Three 2.1 mm lines start 0.3 mm down, ending at 6.6 mm inside the 7 mm cell.
        for (std::size_t k = 0; k < linhas.size(); ++k)
            d.texto(x + 0.6, yc + 0.3 + 2.1 * static_cast<double>(k), l - 1.2, 2.1, linhas[k], 5.5,
                    Qt::AlignLeft | Qt::AlignVCenter);
    }
    return alturaDuplicatas(c.nfe);
}

// Two rows of eight 24.5 mm fields (8 × 24.5 = 196), so the height is 3.5 + 2 × 7.5 = 18.5 mm.
// Every value goes through valor, so missing totals print as zero; the note's total comes from vNF
// rather than from the totals group.
double impostos(Desenho& d, const Contexto& c, double y) {
    const TotaisNFe& t = c.nfe.totais;
    d.tituloBloco(c.g.x, y, c.g.l, QStringLiteral("CÁLCULO DO IMPOSTO"));
    y += kTitulo;
    const auto dir = Qt::AlignRight;
    linhaCampos(d, c.g, y,
                {{"BASE DE CÁLC. DO ICMS", 24.5, valor(t.vBC), dir},
                 {"VALOR DO ICMS", 24.5, valor(t.vICMS), dir},
                 {"BASE DE CÁLC. ICMS S.T.", 24.5, valor(t.vBCST), dir},
                 {"VALOR DO ICMS SUBST.", 24.5, valor(t.vST), dir},
                 {"V. IMP. IMPORTAÇÃO", 24.5, valor(t.vII), dir},
                 {"V. ICMS UF REMET.", 24.5, valor(t.vICMSUFRemet), dir},
                 {"V. FCP UF DEST.", 24.5, valor(t.vFCPUFDest), dir},
                 {"V. TOTAL PRODUTOS", 24.5, valor(t.vProd), dir}});
    linhaCampos(d, c.g, y + kLinhaCampo,
                {{"VALOR DO FRETE", 24.5, valor(t.vFrete), dir},
                 {"VALOR DO SEGURO", 24.5, valor(t.vSeg), dir},
                 {"DESCONTO", 24.5, valor(t.vDesc), dir},
                 {"OUTRAS DESPESAS", 24.5, valor(t.vOutro), dir},
                 {"VALOR TOTAL IPI", 24.5, valor(t.vIPI), dir},
                 {"V. ICMS UF DEST.", 24.5, valor(t.vICMSUFDest), dir},
                 {"V. TOT. TRIB.", 24.5, valor(t.vTotTrib), dir},
                 {"V. TOTAL DA NOTA", 24.5, valor(c.nfe.vNF), dir}});
    return kTitulo + 2 * kLinhaCampo;
}

// At least one volume row is counted, because transporte draws a blank one when there are no
// volumes. No volumes gives 3.5 + 3 × 7.5 = 26 mm, and three volumes give 3.5 + 5 × 7.5 = 41 mm.
double alturaTransporte(const NFe& nfe) {
    const auto volumes = std::max<std::size_t>(1, nfe.transporte.volumes.size());
    return kTitulo + (2 + static_cast<double>(volumes)) * kLinhaCampo;
}

double transporte(Desenho& d, const Contexto& c, double y) {
    const TransporteNFe& t = c.nfe.transporte;
    const Participante& p = t.transportadora;
    d.tituloBloco(c.g.x, y, c.g.l, QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"));
    y += kTitulo;
    linhaCampos(d, c.g, y,
                {{"NOME / RAZÃO SOCIAL", 62, qs(p.xNome)},
                 {"FRETE POR CONTA", 32, modalidadeFrete(t.modFrete)},
                 {"CÓDIGO ANTT", 22, qs(t.RNTC)},
                 {"PLACA DO VEÍCULO", 22, qs(c.nfe.placa)},
                 {"UF", 10, qs(t.ufVeiculo), Qt::AlignCenter},
                 {"CNPJ / CPF", 48, p.presente ? documento(p) : QString()}});
    linhaCampos(d, c.g, y + kLinhaCampo,
                {{"ENDEREÇO", 86, qs(p.endereco.xLgr)},
                 {"MUNICÍPIO", 52, qs(p.endereco.xMun)},
                 {"UF", 10, qs(p.endereco.UF), Qt::AlignCenter},
                 {"INSCRIÇÃO ESTADUAL", 48, qs(p.IE)}});
    // A copy, so that a note with no volumes still gets one blank row without changing the note.
    std::vector<VolumeNFe> volumes = t.volumes;
    if (volumes.empty()) volumes.emplace_back();
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        const VolumeNFe& v = volumes[i];
        const auto dir = Qt::AlignRight;
        // The first five widths add up to 161, so in portrait PESO LÍQUIDO takes the remaining 35
        // mm of the row. The weights are printed with three decimals, and an empty weight stays
        // blank.
        linhaCampos(
            d, c.g, y + (2 + static_cast<double>(i)) * kLinhaCampo,
            {{"QUANTIDADE", 24, qs(v.qVol), dir},
             {"ESPÉCIE", 34, qs(v.esp)},
             {"MARCA", 34, qs(v.marca)},
             {"NUMERAÇÃO", 34, qs(v.nVol)},
             {"PESO BRUTO", 35, qs(v.pesoB.empty() ? "" : decimalBr(v.pesoB, 3, 3)), dir},
             {"PESO LÍQUIDO", 37, qs(v.pesoL.empty() ? "" : decimalBr(v.pesoL, 3, 3)), dir}});
    }
    return alturaTransporte(c.nfe);
}

// A non-empty string counts as present even when it is "0.00", so the ISSQN block appears whenever
// either total was filled in.
bool temIssqn(const NFe& nfe) {
    return !nfe.totais.vServ.empty() || !nfe.totais.vISS.empty();
}

// Returns 0 and draws nothing when there are no service totals; otherwise one row of four 49 mm
// fields, 3.5 + 7.5 = 11 mm.
double issqn(Desenho& d, const Contexto& c, double y) {
    if (!temIssqn(c.nfe)) return 0;
    const TotaisNFe& t = c.nfe.totais;
    d.tituloBloco(c.g.x, y, c.g.l, QStringLiteral("CÁLCULO DO ISSQN"));
    const auto dir = Qt::AlignRight;
    linhaCampos(d, c.g, y + kTitulo,
                {{"INSCRIÇÃO MUNICIPAL", 49, qs(c.nfe.emit.IM)},
                 {"VALOR TOTAL DOS SERVIÇOS", 49, valor(t.vServ), dir},
                 {"BASE DE CÁLCULO DO ISSQN", 49, valor(t.vBCISS), dir},
                 {"VALOR DO ISSQN", 49, valor(t.vISS), dir}});
    return kTitulo + kLinhaCampo;
}

double larguraInformacoes(const Geometria& g) {
    // The text width of the INFORMAÇÕES COMPLEMENTARES box: 136 portrait millimetres, scaled, less
    // the 0.6 mm padding on each side that dadosAdicionais uses. Text wrapped to this width
    // therefore fits the drawn box.
    return 136 * g.escala() - 1.2;
}

// Non-empty parts are joined with newlines in order: contingency, fisco, then taxpayer. With
// tpEmis "9", no entry date and xJust "falha", the first line is "DANFE emitido em contingência
// (tpEmis 9): falha".
QString textoAdicional(const NFe& n) {
    std::string texto;
    auto junta = [&texto](const std::string& parte) {
        if (parte.empty()) return;
        if (!texto.empty()) texto += "\n";
        texto += parte;
    };
    if (!n.tpEmis.empty() && n.tpEmis != "1") {
        std::string contingencia = "DANFE emitido em contingência (tpEmis " + n.tpEmis + ")";
        // The entry date and time are added only when entradaContingencia was actually read from
        // the note.
        if (n.entradaContingencia.lida)
            contingencia +=
                ", desde " + dataBr(n.entradaContingencia) + " " + horaBr(n.entradaContingencia);
        if (!n.xJust.empty()) contingencia += ": " + n.xJust;
        junta(contingencia);
    }
    if (!n.infAdFisco.empty()) junta("Inf. fisco: " + n.infAdFisco);
    junta(n.infCpl);
    return qs(texto);
}

// a is the box height below the title. The lines come already wrapped, and they are drawn as
// given, starting 2.4 mm below the top, one line height apart; choosing how many fit in a is left
// to the caller. The RESERVADO AO FISCO field takes the width to the block's right edge, 60 mm in
// portrait.
void dadosAdicionais(Desenho& d, const Contexto& c, double y, double a,
                     const std::vector<QString>& linhas) {
    d.tituloBloco(c.g.x, y, c.g.l, QStringLiteral("DADOS ADICIONAIS"));
    y += kTitulo;
    const double l = 136 * c.g.escala();
    d.caixa(c.g.x, y, l, a);
    d.texto(c.g.x + 0.6, y + 0.2, l - 1.2, 2.2, QStringLiteral("INFORMAÇÕES COMPLEMENTARES"),
            kFonteMinima, Qt::AlignLeft | Qt::AlignTop);
    d.linhas(c.g.x + 0.6, y + 2.4, l - 1.2, linhas, kFonteAdicionais);
    d.campo(c.g.x + l, y, c.g.x + c.g.l - (c.g.x + l), a, QStringLiteral("RESERVADO AO FISCO"), {});
}

// Same box and caption as dadosAdicionais, but it has no fisco field, so the strip to the right of
// the 136 mm box stays empty on continuation pages.
void continuacaoDadosAdicionais(Desenho& d, const Contexto& c, double y, double a,
                                const std::vector<QString>& linhas) {
    d.tituloBloco(c.g.x, y, c.g.l, QStringLiteral("DADOS ADICIONAIS (CONTINUAÇÃO)"));
    y += kTitulo;
    const double l = 136 * c.g.escala();
    d.caixa(c.g.x, y, l, a);
    d.texto(c.g.x + 0.6, y + 0.2, l - 1.2, 2.2, QStringLiteral("INFORMAÇÕES COMPLEMENTARES"),
            kFonteMinima, Qt::AlignLeft | Qt::AlignTop);
    d.linhas(c.g.x + 0.6, y + 2.4, l - 1.2, linhas, kFonteAdicionais);
}

void rodape(Desenho& d, const Contexto& c) {
    // The line's bottom sits at the bottom of the block area, so the last kRodape (3.5 mm) of that
    // area must be left free of blocks.
    d.linhaSistema(c.g.x, c.g.y + c.g.a, c.g.l, kRodape);
}

void marcas(Desenho& d, const Contexto& c) {
    // Both marks span the whole block area: the cancellation mark comes from the options, and the
    // homologation mark appears only when tpAmb is "2".
    d.marcasDocumento(c.g.x, c.g.y, c.g.l, c.g.a,
                      c.opcoes.cancelada ? QStringLiteral("NF-e CANCELADA") : QString(),
                      c.nfe.tpAmb == "2");
}

}  // namespace fiscora::relatorio::danfe
