// What the upgrade does beyond creating missing tables: the columns added
// since the first schema, the indexes and widenings older databases lack,
// and the grid layouts it discards.

#include <array>

#include "db/esquema.h"
#include "db/esquema_itens.h"

namespace fiscora {
namespace {

void adicionaItens(std::vector<CampoAdicionado>& campos, std::string_view tabela,
                   std::span<const esquema_itens::CampoItem> grupo) {
    for (const auto& campo : grupo) campos.push_back({tabela, campo.nome, campo.tipo});
}

// The order is the order the columns appeared in; on an old database they
// end up in this order at the end of the table. Table names are in the case
// each step wrote them; the engines do not care.
std::vector<CampoAdicionado> montaCampos() {
    constexpr TipoColuna kInt = tipoInt();
    constexpr TipoColuna kBin = tipoBinario();
    std::vector<CampoAdicionado> c{
        {"snfetu", "ds_acesso", kBin},
        {"SNFETNE", "ST_NFE", kInt},
        {"SNFETNS", "ST_NFE", kInt},
        {"SNFETNE", "FG_ENT", tipoVarchar(1)},
        {"SNFETNE", "NR_PLACA", tipoVarchar(10)},
        {"SNFETNS", "NR_PLACA", tipoVarchar(10)},
        {"SNFETNE", "FG_EXP", tipoVarchar(1)},
        {"SNFETNS", "FG_EXP", tipoVarchar(1)},
        {"SNFETNS", "NR_PROTOCOLO", tipoVarchar(20)},
        {"SNFETNS", "DS_VERSAO", tipoVarchar(5)},
        {"SNFETNE", "NR_PROTOCOLO", tipoVarchar(20)},
        {"SNFETNE", "DS_VERSAO", tipoVarchar(5)},
        // Repeated on purpose: harmless, since an existing column is left alone.
        {"SNFETNE", "NR_PROTOCOLO", tipoVarchar(20)},
        {"SNFETNE", "DS_VERSAO", tipoVarchar(5)},
        {"SNFETNEF", "DF_XMLCCE", kBin},
        {"SNFETNSF", "DF_XMLCCE", kBin},
        {"SNFETCTF", "DF_XMLCCE", kBin},
        {"SNFeTNE", "ST_MANIFESTO", kInt},
        {"SNFeTNS", "ST_MANIFESTO", kInt},
        {"SNFETNM", "FG_DOWNLOAD", tipoVarchar(1)},
    };
    adicionaItens(c, "SNFeTNEI", esquema_itens::kTotaisImpostos);
    adicionaItens(c, "SNFeTNSI", esquema_itens::kTotaisImpostos);
    c.push_back({"SNFETCT", "TP_FORPAG", tipoVarchar(1)});
    adicionaItens(c, "SNFeTNEI", esquema_itens::kTributacao);
    adicionaItens(c, "SNFeTNSI", esquema_itens::kTributacao);
    adicionaItens(c, "snfetnsi", esquema_itens::kGruposIcmsPisCofins);
    adicionaItens(c, "snfetnei", esquema_itens::kGruposIcmsPisCofins);
    c.push_back({"SNFETNM", "NR_NSU", kTipoNSU});
    c.push_back({"SNFETNMQLV", "DT_INCLUSAO", tipoData()});
    // Wider than the VARCHAR(1) of a freshly created table; both hold 'S'/'N'.
    c.push_back({"SNFETNM", "FG_PROC", tipoVarchar(2)});
    c.push_back({"SNFETE", "NR_IE", tipoVarchar(20)});
    return c;
}

constexpr std::array<std::string_view, 9> kArquivosLayout{
    "sfnete.grd", "sfnetne.grd", "sfnetns.grd", "sfnetnm.grd", "sfnetct.grd",
    "sfnetm.grd", "sfnetl.grd",  "sfnetfe.grd", "sfnetfs.grd",
};

}  // namespace

const std::vector<CampoAdicionado>& camposAdicionados() {
    static const std::vector<CampoAdicionado> campos = montaCampos();
    return campos;
}

// Already part of the item and distribution-note definitions; repeated here
// for databases whose tables predate them.
const std::vector<IndiceAvulso>& indicesAvulsos() {
    static const std::vector<IndiceAvulso> indices{
        {"IDX_SNFETNEI", "SNFETNEI", {"CD_PROD"}}, {"IDX_SNFETNSI", "SNFETNSI", {"CD_PROD"}},
        {"XIE5SNFETNM", "SNFETNM", {"NR_CHAVE"}},  {"IDX_SNFETNEI2", "SNFETNEI", {"CD_EAN"}},
        {"IDX_SNFETNSI2", "SNFETNSI", {"CD_EAN"}},
    };
    return indices;
}

const std::vector<AlteracaoTipo>& alteracoesTipo() {
    static const std::vector<AlteracaoTipo> alteracoes{
        {"SNFETNEI", "VR_ICMS_CSOSN", tipoVarchar(3)},
        {"SNFETNSI", "VR_ICMS_CSOSN", tipoVarchar(3)},
    };
    return alteracoes;
}

const std::vector<IndiceAvulso>& indicesDataEmissao() {
    static const std::vector<IndiceAvulso> indices{
        {"XIE3SNFeTNE", "SNFeTNE", {"DT_EMISSAO"}},
        {"XIE3SNFeTNS", "SNFeTNS", {"DT_EMISSAO"}},
        {"XIE1SNFeTCT", "SNFeTCT", {"DT_EMISSAO"}},
    };
    return indices;
}

const std::vector<IndiceAvulso>& indicesPesquisa() {
    static const std::vector<IndiceAvulso> indices{
        {"XIE1SNFeTE", "SNFeTE", {"NM_ENTIDADE"}},
        {"XIE4SNFeTNE", "SNFeTNE", {"ST_NFE", "ST_MANIFESTO", "DT_EMISSAO"}},
    };
    return indices;
}

// Item tables created before the unit price kept its decimals; manifest
// tables whose NSU was a 32-bit INTEGER, which turned NSU 3000000000 into a
// negative number.
const std::vector<AlargamentoDecimal>& alargamentosDecimais() {
    static const std::vector<AlargamentoDecimal> alargamentos{
        {"SNFETNEI", "VR_UNIT", esquema_itens::kValorUnitario,
         esquema_itens::kPrecisaoValorUnitario, esquema_itens::kEscalaValorUnitario},
        {"SNFETNSI", "VR_UNIT", esquema_itens::kValorUnitario,
         esquema_itens::kPrecisaoValorUnitario, esquema_itens::kEscalaValorUnitario},
        {"SNFETNM", "NR_NSU", kTipoNSU, kDigitosNSU, 0},
    };
    return alargamentos;
}

std::span<const std::string_view> arquivosLayoutGrade() {
    return kArquivosLayout;
}

}  // namespace fiscora
