#include "intake/importa_cte_linhas.h"

#include <stdexcept>

#include "core/datas.h"
#include "db/identificador.h"

namespace fiscora {

namespace {

Valor textoOuNulo(const std::string& texto) {
    if (texto.empty()) return Nulo{};
    return texto;
}

Parametros colunasCabecalho(const CabecalhoCTe& c) {
    Parametros colunas{
        // A blank key would collide with every other blank one in the
        // store's unique key; NULL is no key at all.
        {"nr_chave", textoOuNulo(c.chave)},
        {"nr_ct", c.numero},
        {"ds_serie", c.serie},
        {"dt_emissao", c.emissao ? Valor{*c.emissao} : Valor{Nulo{}}},
        {"dt_proc", dataHoraDoDia(hoje())},
        {"vr_total", Decimal{c.valorTotal.empty() ? std::string("0") : c.valorTotal}},
        {"tp_forpag", textoOuNulo(c.formaPagamento)},
        {"nr_cnpje", textoOuNulo(c.cnpjEmitente)},
        {"nr_cnpjd", textoOuNulo(c.cnpjDestinatario)},
        {"nr_cnpjr", textoOuNulo(c.cnpjRemetente)},
        {"nr_cnpjex", textoOuNulo(c.cnpjExpedidor)},
        {"nr_cnpjrc", textoOuNulo(c.cnpjRecebedor)},
        {"nr_cnpjt", textoOuNulo(c.cnpjTomador)},
        {"ds_versao", c.versao},
        {"nr_protocolo", c.protocolo},
        {"ds_protocolo", textoOuNulo(c.respostaConsulta)},
        {"st_cte", c.status},
    };
    if (c.mensagem != nullptr) {
        colunas.emplace_back("dt_msg", c.mensagem->data);
        colunas.emplace_back("hr_msg", c.mensagem->hora);
        colunas.emplace_back("sq_msg", c.mensagem->sequencia);
    }
    return colunas;
}

// The note with this key, "E" or "S" and its identifier; an entry note wins
// over an exit note with the same key.
std::optional<std::pair<std::string, std::int64_t>> notaDaChave(Conexao& conexao,
                                                                const std::string& chave) {
    for (const auto& [tipo, sql] :
         {std::pair{"E", "SELECT id_nota FROM snfetne WHERE nr_chave = :nr_chave ORDER BY id_nota"},
          std::pair{"S",
                    "SELECT id_nota FROM snfetns WHERE nr_chave = :nr_chave ORDER BY id_nota"}}) {
        const Resultado r = conexao.consulta(sql, {{"nr_chave", chave}});
        if (r.linhas.empty()) continue;
        if (const auto* id = std::get_if<std::int64_t>(&r.linhas.front().front())) {
            return std::pair{std::string(tipo), *id};
        }
    }
    return std::nullopt;
}

void gravaNotas(Conexao& conexao, std::int64_t idCT, const std::vector<std::string>& chavesNFe) {
    std::int64_t sequencia = 0;
    for (const std::string& chave : chavesNFe) {
        const auto nota = notaDaChave(conexao, chave);
        conexao.executa(
            "INSERT INTO snfetctn (id_ct, sq_nota, tp_nota, id_nota, nr_chave) "
            "VALUES (:id_ct, :sq_nota, :tp_nota, :id_nota, :nr_chave)",
            {{"id_ct", idCT},
             {"sq_nota", ++sequencia},
             {"tp_nota", nota ? Valor{nota->first} : Valor{Nulo{}}},
             {"id_nota", nota ? Valor{nota->second} : Valor{Nulo{}}},
             {"nr_chave", chave}});
    }
}

}  // namespace

bool cteNoArquivo(Conexao& conexao, const std::string& cnpjEmitente, std::int64_t numero,
                  const std::string& serie) {
    const Resultado r = conexao.consulta(
        "SELECT nr_ct FROM snfetct WHERE nr_cnpje = :nr_cnpje AND nr_ct = :nr_ct "
        "AND ds_serie = :ds_serie",
        {{"nr_cnpje", cnpjEmitente}, {"nr_ct", numero}, {"ds_serie", serie}});
    return !r.linhas.empty();
}

bool chaveCTeNoArquivo(Conexao& conexao, const std::string& chave) {
    return conexao.inteiro("SELECT COUNT(*) FROM snfetct WHERE nr_chave = :nr_chave",
                           {{"nr_chave", chave}}) > 0;
}

std::optional<std::int64_t> gravaCTe(Conexao& conexao, const CabecalhoCTe& cabecalho,
                                     const std::string& bytes,
                                     const std::vector<std::string>& chavesNFe) {
    return emTransacao(conexao, [&]() -> std::optional<std::int64_t> {
        std::int64_t idCT = 0;
        try {
            idCT = insereComIdentificador(conexao, "snfetct", "id_ct", "gn_snfetct_id_ct",
                                          colunasCabecalho(cabecalho));
        } catch (const ErroDuplicidade&) {
            return std::nullopt;
        }
        // A CT-e without its file is of no use to anyone: refuse the whole
        // document rather than keep the header alone.
        if (bytes.empty()) throw std::runtime_error("XML não pôde ser importado.");
        conexao.executa("INSERT INTO snfetctf (id_ct, df_xml) VALUES (:id_ct, :df_xml)",
                        {{"id_ct", idCT}, {"df_xml", Binario{bytes}}});
        gravaNotas(conexao, idCT, chavesNFe);
        return idCT;
    });
}

}  // namespace fiscora
