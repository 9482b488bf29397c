#include "manifesto/consulta_documentos.h"

#include <exception>
#include <string>

#include "core/datas.h"
#include "db/conexao.h"
#include "fiscal/cte.h"

namespace fiscora {
namespace {

std::string texto(const Valor& v) {
    return bytesDe(v);
}

Valor textoOuNulo(const std::string& t) {
    if (t.empty()) return Nulo{};
    return t;
}

bool haPessoa(const ModosExecucao& modos) {
    return !modos.ProcAuto && !modos.ProcManifesto;
}

void mostraFalha(AmbienteIntake& ambiente, const std::exception& erro,
                 const ProtocoloConsulta& protocolo) {
    if (!haPessoa(ambiente.modos)) return;
    ambiente.prompt.erro(std::string("Erro na consulta.\r") + erro.what() + "\r" +
                         "Protocolo: " + protocolo.numero + "\r" + "XML: " + protocolo.resposta);
}

// The answer is stored as SEFAZ sent it: it is read again as XML by the
// protocol and cancellation views.
void gravaNFeSaida(Conexao& conexao, std::int64_t id, const ProtocoloConsulta& p) {
    conexao.executa(
        "UPDATE snfetns SET ds_protocolo = :resposta, st_nfe = :st, nr_protocolo = :protocolo "
        "WHERE id_nota = :id",
        {{"resposta", textoOuNulo(p.resposta)},
         {"st", statusNumerico(p.status)},
         {"protocolo", textoOuNulo(p.numero)},
         {"id", id}});
    if (!p.resposta.empty() && p.status == "101") {
        conexao.executa("UPDATE snfetnsf SET df_xmlcan = :xml WHERE id_nota = :id",
                        {{"xml", Binario{p.resposta}}, {"id", id}});
    }
}

void gravaNFeEntrada(Conexao& conexao, std::int64_t id, const std::string& chave,
                     const ProtocoloConsulta& p) {
    if (p.numero.empty()) {
        conexao.executa("UPDATE snfetne SET st_nfe = :st WHERE id_nota = :id",
                        {{"st", statusNumerico(p.status)}, {"id", id}});
    } else {
        conexao.executa(
            "UPDATE snfetne SET st_nfe = :st, ds_protocolo = :resposta, nr_protocolo = :protocolo "
            "WHERE id_nota = :id",
            {{"st", statusNumerico(p.status)},
             {"resposta", textoOuNulo(p.resposta)},
             {"protocolo", p.numero},
             {"id", id}});
    }
    conexao.executa("UPDATE snfetnm SET st_nfe = :st WHERE nr_chave = :chave",
                    {{"st", situacaoManifestoDoStatus(p.status)}, {"chave", chave}});
    if (!p.resposta.empty() && p.status == "101") {
        conexao.executa("UPDATE snfetnef SET df_xmlcan = :xml WHERE id_nota = :id",
                        {{"xml", Binario{p.resposta}}, {"id", id}});
    }
}

// Why SEFAZ could not be asked or read; empty when it answered (an
// inconclusive status such as 656 is an answer, stored nowhere, as asked)
// or the key was refused as too old (which said so itself).
std::string falhaDaConsulta(const ProtocoloConsulta& protocolo) {
    return protocolo.mensagem.rfind(kErroNaConsulta, 0) == 0 ? protocolo.mensagem : std::string();
}

}  // namespace

std::int64_t situacaoManifestoDoStatus(std::string_view cStat) {
    if (cStat == "100") return 1;
    if (cStat == "101") return 3;
    for (const char* denegada : {"110", "205", "233", "234", "301", "302"}) {
        if (cStat == denegada) return 2;
    }
    return 9;
}

bool consultaNFePorId(AmbienteIntake& ambiente, ConsultaSefaz* sefaz, Acervo lado,
                      std::int64_t idNota, std::string* falha) {
    Conexao& conexao = ambiente.conexao;
    const bool saida = lado == Acervo::Saida;
    const Resultado r = conexao.consulta(
        saida ? "SELECT id_nota, nr_chave, nr_nota, ds_serie, dt_emissao, st_nfe, ds_versao, "
                "cd_uf, nr_cnpjd FROM snfetns LEFT JOIN snfete ON nr_cnpj = nr_cnpjd "
                "WHERE id_nota = :idNota"
              : "SELECT id_nota, nr_chave, nr_nota, ds_serie, dt_emissao, st_nfe, ds_versao, "
                "cd_uf, nr_cnpje FROM snfetne LEFT JOIN snfete ON nr_cnpj = nr_cnpje "
                "WHERE id_nota = :idNota",
        {{"idNota", idNota}});
    if (r.linhas.empty()) return false;
    const auto& linha = r.linhas.front();
    const std::string chave = texto(linha[1]);

    ProtocoloConsulta protocolo;
    if (!consultaProtocolo(ambiente.config, ambiente.prompt, sefaz,
                           saida ? Acervo::Saida : Acervo::Entrada, chave, texto(linha[8]),
                           protocolo, "", texto(linha[7]))) {
        if (falha != nullptr) *falha = falhaDaConsulta(protocolo);
        return false;
    }
    try {
        emTransacao(conexao, [&] {
            if (saida) {
                gravaNFeSaida(conexao, idNota, protocolo);
            } else {
                gravaNFeEntrada(conexao, idNota, chave, protocolo);
            }
        });
    } catch (const std::exception& erro) {
        mostraFalha(ambiente, erro, protocolo);
        return false;
    }
    return true;
}

bool consultaCTePorId(AmbienteIntake& ambiente, ConsultaSefaz* sefaz, std::int64_t idCT,
                      std::string* falha) {
    Conexao& conexao = ambiente.conexao;
    const Resultado r =
        conexao.consulta("SELECT df_xml FROM snfetctf WHERE id_ct = :id_ct", {{"id_ct", idCT}});
    const std::string xml = r.linhas.empty() ? std::string() : texto(r.linhas.front()[0]);
    if (xml.empty()) {
        ambiente.prompt.erro(
            "Erro na geração dos dados temporário para consulta\rArquivo XML não gerado");
        return false;
    }
    CTe cte;
    try {
        const auto lidos = leCTe(xml);
        if (lidos.empty()) throw std::runtime_error("o arquivo não traz um CT-e");
        cte = lidos.front();
    } catch (const std::exception& erro) {
        ambiente.prompt.erro(std::string("Erro na geração dos dados temporário para consulta\r") +
                             erro.what());
        return false;
    }

    std::string marcador = "CONS|";
    if (cte.emissao.lida) {
        marcador += formataData(
            std::chrono::year_month_day{std::chrono::year{cte.emissao.ano},
                                        std::chrono::month{static_cast<unsigned>(cte.emissao.mes)},
                                        std::chrono::day{static_cast<unsigned>(cte.emissao.dia)}});
    }
    ProtocoloConsulta protocolo;
    if (!consultaProtocolo(ambiente.config, ambiente.prompt, sefaz, Acervo::CTe, cte.chave, "",
                           protocolo, marcador, cte.emit.endereco.UF)) {
        if (falha != nullptr) *falha = falhaDaConsulta(protocolo);
        return false;
    }
    try {
        emTransacao(conexao, [&] {
            conexao.executa(
                "UPDATE snfetct SET ds_protocolo = :resposta, st_cte = :st, "
                "nr_protocolo = :protocolo WHERE id_ct = :id",
                {{"resposta", textoOuNulo(protocolo.resposta)},
                 {"st", statusNumerico(protocolo.status)},
                 {"protocolo", textoOuNulo(protocolo.numero)},
                 {"id", idCT}});
        });
    } catch (const std::exception& erro) {
        mostraFalha(ambiente, erro, protocolo);
        return false;
    }
    return true;
}

int consultaSelecionados(AmbienteIntake& ambiente, ConsultaSefaz* sefaz, Progress& progresso,
                         Acervo grade, const std::vector<std::int64_t>& ids) {
    if (!ambiente.config.SEFAZ.Verificar) {
        ambiente.prompt.erro("Não configurado para consultar protocolo.");
        return 0;
    }
    if (ids.empty()) {
        ambiente.prompt.erro("Nenhum registro selecionado.");
        return 0;
    }
    progresso.Exibir(static_cast<int>(ids.size()), "Consultando protocolo no SEFAZ");
    int gravados = 0;
    int semResposta = 0;
    std::string motivo;
    for (const std::int64_t id : ids) {
        std::string falha;
        const bool gravou =
            grade == Acervo::CTe
                ? consultaCTePorId(ambiente, sefaz, id, &falha)
                : consultaNFePorId(ambiente, sefaz,
                                   grade == Acervo::Entrada ? Acervo::Entrada : Acervo::Saida, id,
                                   &falha);
        if (gravou) ++gravados;
        if (!falha.empty()) {
            ++semResposta;
            if (motivo.empty()) motivo = falha;
        }
        progresso.Avancar();
    }
    progresso.Ocultar();
    // Otherwise the command would end as if nothing had been asked.
    if (semResposta > 0 && haPessoa(ambiente.modos)) {
        ambiente.prompt.erro("O SEFAZ não foi consultado para " + std::to_string(semResposta) +
                             " documento(s); nada foi alterado neles.\r" + motivo +
                             "\rO certificado de cada empresa fica em Parâmetros, aba \"Empresas "
                             "e certificados\"; os endereços dos serviços, na aba \"SEFAZ\".");
    }
    return gravados;
}

}  // namespace fiscora
