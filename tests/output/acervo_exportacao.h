/*
 * Writes test rows the way the importers file a document. `gravaDocumento` records both parties,
 * then the header in the store's table, then, unless `semArquivos`, the files row in the matching
 * table. `ligaCteANota` adds a link row from a CT-e to a note. `DocumentoTeste`'s defaults give a
 * complete document from just an id.
 */
#pragma once
// A store with the schema and a few documents written the way the importers
// file them (parties, header, files row), for the export tests.

#include <cstdint>
#include <string>

#include "db/acervo.h"
#include "db/conexao.h"
#include "support/banco_teste.h"
#include "support/pasta_temporaria.h"

namespace fiscora::teste {

struct DocumentoTeste {
    std::int64_t id = 1;
    std::int64_t numero = 1234;
    std::string emitente = "11222333000181";
    std::string destinatario = "99888777000166";
    std::string nomeEmitente = "FORNECEDOR LTDA";
    std::string nomeDestinatario = "EMPRESA PROPRIA SA";
    std::string chave;  // made of the id when empty
    std::string protocolo = "135240000012345";
    DataHora emissao{2024, 3, 15};
    std::string xml = "<nfeProc/>";
    std::string pdf, xmlCancelamento, xmlCartaCorrecao;
    bool semArquivos = false;
};

// A party already present by CNPJ is skipped, so many documents can share the same parties.
inline void gravaEntidade(Conexao& c, const std::string& cnpj, const std::string& nome) {
    if (c.inteiro("SELECT COUNT(*) FROM snfete WHERE nr_cnpj = :c", {{"c", cnpj}}) > 0) return;
    c.executa("INSERT INTO snfete (nr_cnpj, nm_entidade) VALUES (:c, :n)",
              {{"c", cnpj}, {"n", nome}});
}

inline void gravaDocumento(Conexao& c, Acervo acervo, const DocumentoTeste& d) {
    gravaEntidade(c, d.emitente, d.nomeEmitente);
    gravaEntidade(c, d.destinatario, d.nomeDestinatario);
    // Example: id 1 with no key gives the fixed 25-character prefix followed by
    // "1000000000000000001", 44 characters in all. Distinct small ids give distinct keys.
    const std::string chave =
        d.chave.empty() ? "3524031122233300018155001" + std::to_string(1000000000000000000LL + d.id)
                        : d.chave;
    const bool cte = acervo == Acervo::CTe;
    // Entrada writes snfetne, Saida writes snfetns, and any other store writes snfetct. The same
    // choice decides the id and number column names.
    const std::string tabela = acervo == Acervo::Entrada ? "snfetne"
                               : acervo == Acervo::Saida ? "snfetns"
                                                         : "snfetct";
    const std::string id = cte ? "id_ct" : "id_nota";
    c.executa("INSERT INTO " + tabela + " (" + id + ", " + (cte ? "nr_ct" : "nr_nota") +
                  ", nr_cnpje, nr_cnpjd, nr_chave, nr_protocolo, dt_emissao, ds_versao, fg_exp) "
                  "VALUES (:id, :nr, :e, :d, :chave, :prot, :emissao, '4.00', 'N')",
              {{"id", d.id},
               {"nr", d.numero},
               {"e", d.emitente},
               {"d", d.destinatario},
               {"chave", chave},
               {"prot", d.protocolo},
               {"emissao", d.emissao}});
    // Leaves the header without a files row.
    if (d.semArquivos) return;
    if (cte) {
        c.executa("INSERT INTO snfetctf (id_ct, df_xml, df_dacte) VALUES (:id, :xml, :pdf)",
                  {{"id", d.id}, {"xml", Binario{d.xml}}, {"pdf", Binario{d.pdf}}});
    } else {
        // The files table is the header table plus "f", e.g. snfetnef. Empty strings are still
        // written as Binario values.
        c.executa("INSERT INTO " + tabela +
                      "f (id_nota, df_xml, df_danfe, df_xmlcan, df_xmlcce) "
                      "VALUES (:id, :xml, :pdf, :can, :cce)",
                  {{"id", d.id},
                   {"xml", Binario{d.xml}},
                   {"pdf", Binario{d.pdf}},
                   {"can", Binario{d.xmlCancelamento}},
                   {"cce", Binario{d.xmlCartaCorrecao}}});
    }
}

// The CT-e `idCt` carries the note `idNota` of the store `tipo` ("E"/"S").
inline void ligaCteANota(Conexao& c, std::int64_t idCt, const char* tipo, std::int64_t idNota) {
    // Always sequence 1, so this writes a single link row for the CT-e.
    c.executa("INSERT INTO snfetctn (id_ct, sq_nota, tp_nota, id_nota) VALUES (:ct, 1, :t, :n)",
              {{"ct", idCt}, {"t", std::string(tipo)}, {"n", idNota}});
}

}  // namespace fiscora::teste
