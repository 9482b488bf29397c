// The modal block's definitions, held as data: for each modal element of
// the CT-e layouts, the captions of its fields by their path below it.
// A field the table does not know is printed under its path, so no value
// read from the document is left out.

#include <array>
#include <string_view>

#include "dacte_interno.h"
#include "formatos_impressao.h"

namespace fiscora::relatorio::dacte {
namespace {

// One caption of a modal field. caminho is the field's path below the modal element, such as
// "occ/nOcc" or "veic/placa". formato picks how formata prints the value, and most entries leave
// it at Texto.
struct Rotulo {
    std::string_view caminho;
    const char* rotulo;
    enum Formato { Texto, Data, Valor } formato = Texto;
};

// One modal element's entry. Lookups go by elemento, not by codigo: "rodo" and "rodoOS" share code
// "01" and the name "RODOVIÁRIO", but they list different fields.
struct Modal {
    std::string_view codigo;    // ide/modal
    std::string_view elemento;  // below infModal
    const char* nome;
    std::vector<Rotulo> rotulos;
};

// The table is a function-local static, so it is built on the first call and shared by every later
// one. The returned reference stays valid for the rest of the program.
const std::vector<Modal>& modais() {
    static const std::vector<Modal> tabela{
        {"01",
         "rodo",
         "RODOVIÁRIO",
         {{"RNTRC", "RNTRC DA EMPRESA"},
          {"dPrev", "DATA PREVISTA DE ENTREGA", Rotulo::Data},
          {"lota", "LOTAÇÃO"},
          {"CIOT", "CIOT"},
          {"occ/serie", "SÉRIE DA ORDEM DE COLETA"},
          {"occ/nOcc", "Nº DA ORDEM DE COLETA"},
          {"occ/dEmi", "EMISSÃO DA ORDEM DE COLETA", Rotulo::Data},
          {"occ/emiOcc/CNPJ", "CNPJ DO EMITENTE DA ORDEM"},
          {"valePed/CNPJForn", "CNPJ DO FORNECEDOR DO VALE-PEDÁGIO"},
          {"valePed/nCompra", "Nº DO COMPROVANTE DO VALE-PEDÁGIO"},
          {"valePed/vValePed", "VALOR DO VALE-PEDÁGIO", Rotulo::Valor},
          {"veic/placa", "PLACA"},
          {"veic/RENAVAM", "RENAVAM"},
          {"veic/UF", "UF DO VEÍCULO"},
          {"veic/cInt", "CÓDIGO INTERNO DO VEÍCULO"},
          {"veic/tara", "TARA (KG)"},
          {"veic/capKG", "CAPACIDADE (KG)"},
          {"veic/capM3", "CAPACIDADE (M3)"},
          {"veic/tpProp", "TIPO DE PROPRIEDADE"},
          {"veic/tpVeic", "TIPO DE VEÍCULO"},
          {"veic/tpRod", "TIPO DE RODADO"},
          {"veic/tpCar", "TIPO DE CARROCERIA"},
          {"moto/xNome", "MOTORISTA"},
          {"moto/CPF", "CPF DO MOTORISTA"},
          {"lacRodo/nLacre", "LACRE"}}},
        {"01",
         "rodoOS",
         "RODOVIÁRIO",
         {{"TAF", "TERMO DE AUTORIZAÇÃO DE FRETAMENTO"},
          {"NroRegEstadual", "Nº DO REGISTRO ESTADUAL"},
          {"veic/placa", "PLACA"},
          {"veic/RENAVAM", "RENAVAM"},
          {"veic/UF", "UF DO VEÍCULO"},
          {"infFretamento/tpFretamento", "TIPO DE FRETAMENTO"},
          {"infFretamento/dhViagem", "DATA E HORA DA VIAGEM", Rotulo::Data}}},
        {"02",
         "aereo",
         "AÉREO",
         {{"nMinu", "NÚMERO DA MINUTA"},
          {"nOCA", "NÚMERO OPERACIONAL DO CONHECIMENTO AÉREO"},
          {"dPrevAereo", "DATA PREVISTA DE ENTREGA", Rotulo::Data},
          {"xLAgEmi", "LOJA AGENTE EMISSOR"},
          {"IdT", "IDENTIFICAÇÃO INTERNA DO TOMADOR"},
          {"tarifa/CL", "CLASSE DA TARIFA"},
          {"tarifa/cTar", "CÓDIGO DA TARIFA"},
          {"tarifa/vTar", "VALOR DA TARIFA", Rotulo::Valor},
          {"natCarga/xDime", "DIMENSÕES DA CARGA"},
          {"natCarga/cInfManu", "INFORMAÇÕES DE MANUSEIO"},
          {"natCarga/cIMP", "CARGA ESPECIAL"},
          {"peri/nONU", "Nº ONU"},
          {"peri/qTotEmb", "QUANTIDADE DE VOLUMES"},
          {"peri/infTotAP/qTotProd", "QUANTIDADE DO ARTIGO PERIGOSO"},
          {"peri/infTotAP/uniAP", "UNIDADE DO ARTIGO PERIGOSO"}}},
        {"03",
         "aquav",
         "AQUAVIÁRIO",
         {{"vPrest", "VALOR DA PRESTAÇÃO BASE DE CÁLCULO DO AFRMM", Rotulo::Valor},
          {"vAFRMM", "AFRMM", Rotulo::Valor},
          {"xNavio", "IDENTIFICAÇÃO DO NAVIO / REBOCADOR"},
          {"balsa/xBalsa", "BALSA"},
          {"nViag", "NÚMERO DA VIAGEM"},
          {"direc", "DIREÇÃO"},
          {"irin", "IRIN"},
          {"tpNav", "TIPO DE NAVEGAÇÃO"},
          {"detCont/nCont", "CONTÊINER"},
          {"detCont/lacre/nLacre", "LACRE"}}},
        {"04",
         "ferrov",
         "FERROVIÁRIO",
         {{"tpTraf", "TIPO DE TRÁFEGO"},
          {"trafMut/respFat", "RESPONSÁVEL PELO FATURAMENTO"},
          {"trafMut/ferrEmi", "FERROVIA EMITENTE"},
          {"trafMut/vFrete", "VALOR DO FRETE DO TRÁFEGO MÚTUO", Rotulo::Valor},
          {"trafMut/chCTeFerroOrigem", "CT-E FERROVIÁRIO DE ORIGEM"},
          {"fluxo", "FLUXO FERROVIÁRIO"},
          {"idTrem", "IDENTIFICAÇÃO DO TREM"},
          {"vFrete", "VALOR DO FRETE", Rotulo::Valor},
          {"ferroEnv/CNPJ", "CNPJ DA FERROVIA ENVOLVIDA"},
          {"ferroEnv/cInt", "CÓDIGO INTERNO DA FERROVIA"},
          {"ferroEnv/IE", "IE DA FERROVIA ENVOLVIDA"},
          {"ferroEnv/xNome", "FERROVIA ENVOLVIDA"}}},
        {"05",
         "duto",
         "DUTOVIÁRIO",
         {{"vTar", "VALOR DA TARIFA", Rotulo::Valor},
          {"dIni", "INÍCIO DA PRESTAÇÃO", Rotulo::Data},
          {"dFim", "TÉRMINO DA PRESTAÇÃO", Rotulo::Data}}},
        {"06",
         "multimodal",
         "MULTIMODAL",
         {{"COTM", "Nº DO CERTIFICADO DO OPERADOR DE TRANSPORTE MULTIMODAL"},
          {"indNegociavel", "INDICADOR NEGOCIÁVEL"},
          {"seg/infSeg/xSeg", "SEGURADORA"},
          {"seg/infSeg/CNPJ", "CNPJ DA SEGURADORA"},
          {"seg/nApol", "NÚMERO DA APÓLICE"},
          {"seg/nAver", "NÚMERO DA AVERBAÇÃO"}}},
    };
    return tabela;
}

// Names by ide/modal code alone, for documents whose modal element is not in the table. They
// repeat the names the table's entries carry.
constexpr std::array<std::pair<std::string_view, const char*>, 6> kNomesPorCodigo{{
    {"01", "RODOVIÁRIO"},
    {"02", "AÉREO"},
    {"03", "AQUAVIÁRIO"},
    {"04", "FERROVIÁRIO"},
    {"05", "DUTOVIÁRIO"},
    {"06", "MULTIMODAL"},
}};

// A linear search that returns the first entry whose element matches exactly. An element not in
// the table gives nullptr, and both callers handle that.
const Modal* modalDoElemento(std::string_view elemento) {
    for (const Modal& m : modais())
        if (m.elemento == elemento) return &m;
    return nullptr;
}

// Data values go through dataBr and Valor values through decimalBr with 2, 2. Texto breaks out of
// the switch to the final return, which prints the value as read.
QString formata(const Rotulo& r, const std::string& valor) {
    switch (r.formato) {
        case Rotulo::Data:
            return qs(dataBr(std::string_view(valor)));
        case Rotulo::Valor:
            return qs(decimalBr(valor, 2, 2));
        case Rotulo::Texto:
            break;
    }
    return qs(valor);
}

}  // namespace

// Picks the title in three steps: the element's entry, then the code table, then the code itself.
// Element "aereo" gives "AÉREO". An unknown element with code "02" also gives "AÉREO". An unknown
// element with an unknown code prints that code as it is.
QString nomeModal(const CTe& cte) {
    // fromUtf8 is needed because the names are UTF-8 literals with accented letters.
    if (const Modal* m = modalDoElemento(cte.infModal.elemento)) return QString::fromUtf8(m->nome);
    for (const auto& [codigo, nome] : kNomesPorCodigo)
        if (cte.modal == codigo) return QString::fromUtf8(nome);
    return qs(cte.modal);
}

// Builds one captioned value per entry of infModal.campos, in that order. Known paths take the
// table's caption and format. When the element is unknown, every field falls through to its path.
std::vector<CampoModal> camposModal(const CTe& cte) {
    const Modal* m = modalDoElemento(cte.infModal.elemento);
    std::vector<CampoModal> campos;
    for (const auto& [caminho, valor] : cte.infModal.campos) {
        const Rotulo* rotulo = nullptr;
        // The scan has no break, so if a path were listed twice, the later caption would win.
        if (m)
            for (const Rotulo& r : m->rotulos)
                if (r.caminho == caminho) rotulo = &r;
        // An unlisted path becomes its own caption in upper case, with the raw value. For example,
        // "veic/tara" under an element outside the table prints as "VEIC/TARA".
        if (rotulo)
            campos.push_back({QString::fromUtf8(rotulo->rotulo), formata(*rotulo, valor)});
        else
            campos.push_back({qs(caminho).toUpper(), qs(valor)});
    }
    return campos;
}

}  // namespace fiscora::relatorio::dacte
