#include "intake/importa_cte_linhas.h"

#include <stdexcept>

#include "core/datas.h"
#include "db/notas_fiscais.h"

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

// The filed note of each carried key, one row per key in the CT-e's order.
// An entry note wins over an exit note with the same key.
void gravaNotas(Conexao& conexao, std::int64_t idCT, const std::vector<std::string>& chavesNFe) {
    std::int64_t sequencia = 0;
    for (const std::string& chave : chavesNFe) {
        NotaDoCTe nota{++sequencia, chave, std::nullopt, std::nullopt};
        for (const Acervo lado : {Acervo::Entrada, Acervo::Saida}) {
            if (const auto id = notaDaChave(conexao, lado, chave)) {
                nota.lado = lado;
                nota.idNota = *id;
                break;
            }
        }
        insereNotaDoCTe(conexao, idCT, nota);
    }
}

}  // namespace

std::optional<std::int64_t> gravaCTe(Conexao& conexao, const CabecalhoCTe& cabecalho,
                                     const std::string& bytes,
                                     const std::vector<std::string>& chavesNFe) {
    return emTransacao(conexao, [&]() -> std::optional<std::int64_t> {
        std::int64_t idCT = 0;
        try {
            idCT = insereCTe(conexao, colunasCabecalho(cabecalho));
        } catch (const ErroDuplicidade&) {
            return std::nullopt;
        }
        // A CT-e without its file is of no use to anyone: refuse the whole
        // document rather than keep the header alone.
        if (bytes.empty()) throw std::runtime_error("XML não pôde ser importado.");
        insereArquivoCTe(conexao, idCT, bytes);
        gravaNotas(conexao, idCT, chavesNFe);
        return idCT;
    });
}

}  // namespace fiscora
