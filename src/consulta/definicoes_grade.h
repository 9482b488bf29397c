#pragma once
// What each grid shows: its columns in display order, their captions, kinds
// and the expression a filter or a grouping on them uses, the key its pages
// follow, the column its footer sums and the column its row colour depends
// on; and the second level of the CT-e grid, the notes each CT-e carries.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "consulta_grade.h"

namespace fiscora {

enum class TipoColunaGrade {
    Texto,
    Cnpj,  // empty below 9 characters
    Inteiro,
    Moeda,  // "R$ 1.234,56"
    Data,
    Hora,
    Situacao,         // a code shown by its text
    DiasConfirmacao,  // days left to confirm the operation, computed from the row
};

// Code (as the column holds it, written as text) and the text shown.
using TabelaSituacao = std::vector<std::pair<std::string, std::string>>;

struct ColunaGrade {
    std::string campo;  // the result column, upper case
    std::string titulo;
    TipoColunaGrade tipo = TipoColunaGrade::Texto;
    std::string expressao;  // what a filter compares; empty: the column cannot be filtered
    bool oculta = false;
    const TabelaSituacao* situacoes = nullptr;
    bool textoLongo = false;  // a text blob: filtered by CONTAINING on Firebird
};

struct DefinicaoGrade {
    std::string nome;           // the layout file's name ("sfnetne")
    std::string lista;          // the list statement's code ("NE")
    std::string chave;          // the unique expression pages are ordered by
    std::string campoChave;     // its result column
    std::string soma;           // the footer's summed expression; empty: no footer sum
    std::string campoSituacao;  // the status column the row colour follows; empty: none
    std::vector<ColunaGrade> colunas;
    // The rest of the key the pages follow when `chave` alone is not unique.
    std::vector<ParteChave> restoDaChave = {};
    // The codes of `campoSituacao` painted as not yet verified at SEFAZ
    // (CORNFENV) and as cancelled (CORNFECN).
    std::vector<std::string> situacoesNaoVerificadas = {"999"};
    std::vector<std::string> situacoesCanceladas = {"101", "151"};

    const ColunaGrade* coluna(std::string_view campo) const;
    int indice(std::string_view campo) const;  // -1 when absent
};

// The filter row compares the column's expression; times and computed
// columns have none to compare.
bool colunaFiltravel(const ColunaGrade& coluna);
// Grouping takes the filterable columns but text blobs, which the engines
// cannot group by.
bool colunaAgrupavel(const ColunaGrade& coluna);

const DefinicaoGrade& gradeEntidades();
const DefinicaoGrade& gradeEntradas();
const DefinicaoGrade& gradeSaidas();
const DefinicaoGrade& gradeCTe();
const DefinicaoGrade& gradeRegistros();
const DefinicaoGrade& gradeMensagens();
const DefinicaoGrade& gradeSAT();
// The distribution's results ("Manifesto (MD-e)"), over the manifest query.
const DefinicaoGrade& gradeManifesto();

// The CFOP breakdown: one row per note and CFOP of its items, with the sum
// of that CFOP's item totals (VR_CFOP). No layout file, no paging.
const DefinicaoGrade& gradeCfopEntradas();
const DefinicaoGrade& gradeCfopSaidas();

// The columns of the CT-e grid's second level: sequence, the filed note's
// identifier and kind, its access key and the note number read from the key.
const std::vector<ColunaGrade>& colunasNotasCTe();

// The status texts of the grids.
const TabelaSituacao& situacoesNFeEntrada();
const TabelaSituacao& situacoesNFeSaida();
const TabelaSituacao& situacoesCTe();
const TabelaSituacao& situacoesEntrada();    // FG_ENT
const TabelaSituacao& situacoesExportado();  // FG_EXP
const TabelaSituacao& situacoesManifesto();  // ST_MANIFESTO2
const TabelaSituacao& situacoesFormaPagamento();
const TabelaSituacao& situacoesMensagem();  // TP_STATUS
// The manifest grid: ST_NFE, TP_OPERACAO, ST_MANIFESTO and the event flags.
const TabelaSituacao& situacoesNFeManifesto();
const TabelaSituacao& situacoesOperacaoManifesto();
const TabelaSituacao& situacoesManifestoDestinadas();
const TabelaSituacao& situacoesFlagEvento();

// The text of a code, or the code itself when the table has none for it.
std::string textoSituacao(const TabelaSituacao& tabela, const std::string& codigo);

}  // namespace fiscora
