#pragma once
// The search filters of the document pages turned into conditions: each
// typed value travels as a bound parameter, so a quote or a percent sign in
// a name is just a character of the name.

#include <string>
#include <vector>

#include "consulta_grade.h"
#include "db/valor.h"

namespace fiscora {

struct FiltroEntidades {
    std::string cnpj;    // prefix
    std::string nome;    // prefix
    std::string cidade;  // prefix
};
std::vector<CondicaoSQL> condicoesEntidades(const FiltroEntidades& f);

// Issuer or recipient: digits alone are a CNPJ (or CPF) part; letters and
// digits with at least one digit may be an alphanumeric CNPJ as well as a
// name, and match either; anything else is a part of the name.
CondicaoSQL condicaoParte(const std::string& alias, const std::string& valor,
                          const std::string& parametro);
// The same decision over any pair of columns: the document number's and the name's.
CondicaoSQL condicaoDocumentoOuNome(const std::string& colunaDocumento,
                                    const std::string& colunaNome, const std::string& valor,
                                    const std::string& parametro);

struct FiltroNotas {
    bool entrada = true;
    std::string emitente;
    std::string destinatario;
    std::string campo = "PLACA";  // "PLACA" or "NRO"
    std::string valorCampo;
    bool usaCampo = true;  // only while the tab "NF-e" is active
    DataHora inicio;
    DataHora fim;
};
std::vector<CondicaoSQL> condicoesNotas(const FiltroNotas& f);

struct FiltroCTe {
    std::string emitente;
    std::string destinatario;
    DataHora inicio;
    DataHora fim;
};
std::vector<CondicaoSQL> condicoesCTe(const FiltroCTe& f);

// S@T/NFC-e receipts: the issuer through the entity table, the recipient by
// the receipt's own CPF and name.
struct FiltroSAT {
    std::string emitente;
    std::string destinatario;
    DataHora inicio;
    DataHora fim;
};
std::vector<CondicaoSQL> condicoesSAT(const FiltroSAT& f);

// The manifest page: one own company or every one, the issue period and
// the fields of its "Dados NF-e" group.
struct FiltroManifesto {
    std::string cnpjDestinatario;  // empty: every company ("<todos>")
    DataHora inicio;
    DataHora fim;
    int situacaoNFe = 0;        // index in the list: 0 any, 1 authorised, 2 denied, 3 cancelled
    int manifesto = 0;          // index in the list: 0 any, then the stored code + 1
    std::string serie;          // LIKE pattern as typed
    std::string numeroInicial;  // digits; what does not convert counts as none
    std::string numeroFinal;
    std::string cnpjEmitente;  // LIKE pattern as typed
    std::string chave;         // LIKE pattern as typed
};
std::vector<CondicaoSQL> condicoesManifesto(const FiltroManifesto& f);

// A period over a date column (both ends included).
std::vector<CondicaoSQL> condicoesPeriodo(const std::string& coluna, const DataHora& inicio,
                                          const DataHora& fim);

// The periods of the event-log page (the log date) and of the messages page
// (the message date).
std::vector<CondicaoSQL> condicoesRegistros(const DataHora& inicio, const DataHora& fim);
std::vector<CondicaoSQL> condicoesMensagens(const DataHora& inicio, const DataHora& fim);

}  // namespace fiscora
