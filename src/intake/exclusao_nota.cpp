#include "intake/exclusao_nota.h"

#include <cmath>
#include <exception>

#include "db/registro_eventos.h"

namespace fiscora {
namespace {

struct Tabelas {
    const char* cabecalho;
    const char* chaveId;
    const char* numero;
    const char* arquivo;
    const char* itens;
    const char* cnpjNome;  // whose name the log row carries
};

Tabelas tabelasDe(Acervo acervo) {
    switch (acervo) {
        case Acervo::Entrada:
            return {"snfetne", "id_nota", "nr_nota", "snfetnef", "snfetnei", "nr_cnpjd"};
        case Acervo::Saida:
            return {"snfetns", "id_nota", "nr_nota", "snfetnsf", "snfetnsi", "nr_cnpje"};
        case Acervo::CTe:
            break;
    }
    return {"snfetct", "id_ct", "nr_ct", "snfetctf", "snfetctn", "nr_cnpje"};
}

std::string texto(const Valor& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    return {};
}

double diaJuliano(const DataHora& d) {
    using namespace std::chrono;
    const auto dia = sys_days{year{d.ano} / month{static_cast<unsigned>(d.mes)} /
                              day{static_cast<unsigned>(d.dia)}};
    return static_cast<double>(dia.time_since_epoch().count()) +
           (d.hora * 3600 + d.minuto * 60 + d.segundo) / 86400.0;
}

}  // namespace

void excluiNota(Conexao& conexao, Acervo lado, std::int64_t idNota) {
    const bool saida = lado == Acervo::Saida;
    const Parametros id{{"id", idNota}};
    try {
        emTransacao(conexao, [&] {
            conexao.executa(saida ? "DELETE FROM snfetnsf WHERE id_nota = :id"
                                  : "DELETE FROM snfetnef WHERE id_nota = :id",
                            id);
            conexao.executa(saida ? "DELETE FROM snfetnsi WHERE id_nota = :id"
                                  : "DELETE FROM snfetnei WHERE id_nota = :id",
                            id);
            conexao.executa(saida ? "DELETE FROM snfetns WHERE id_nota = :id"
                                  : "DELETE FROM snfetne WHERE id_nota = :id",
                            id);
        });
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): rolled back, by design
    }
}

NotaExcluida antesDeExcluirNota(Conexao& conexao, Acervo acervo, std::int64_t id) {
    const Tabelas t = tabelasDe(acervo);
    const Parametros parametros{{"id", id}};
    const Resultado r =
        conexao.consulta(std::string("SELECT n.nr_chave, n.") + t.numero +
                             ", n.ds_serie, n.dt_emissao, e.nm_entidade FROM " + t.cabecalho +
                             " n LEFT JOIN snfete e ON e.nr_cnpj = n." + t.cnpjNome + " WHERE n." +
                             t.chaveId + " = :id",
                         parametros);
    NotaExcluida nota;
    if (!r.linhas.empty()) {
        const auto& l = r.linhas.front();
        nota.chave = texto(l[0]);
        if (const auto* n = std::get_if<std::int64_t>(&l[1])) nota.numero = *n;
        nota.serie = texto(l[2]);
        if (const auto* d = std::get_if<DataHora>(&l[3])) nota.emissao = *d;
        nota.nome = texto(l[4]);
    }
    conexao.executa(std::string("DELETE FROM ") + t.arquivo + " WHERE " + t.chaveId + " = :id",
                    parametros);
    conexao.executa(std::string("DELETE FROM ") + t.itens + " WHERE " + t.chaveId + " = :id",
                    parametros);
    return nota;
}

NotaExcluida excluiDocumento(Conexao& conexao, Acervo acervo, std::int64_t id) {
    const Tabelas t = tabelasDe(acervo);
    return emTransacao(conexao, [&] {
        NotaExcluida nota = antesDeExcluirNota(conexao, acervo, id);
        conexao.executa(
            std::string("DELETE FROM ") + t.cabecalho + " WHERE " + t.chaveId + " = :id",
            {{"id", id}});
        return nota;
    });
}

bool notaTomadaPeloErp(Conexao& conexao, std::int64_t idNota) {
    const Resultado r = conexao.consulta("SELECT fg_proc FROM snfetne WHERE id_nota = :idNota",
                                         {{"idNota", idNota}});
    return !r.linhas.empty() && bytesDe(r.linhas.front().at(0)) == "S";
}

void depoisDeExcluirNota(Conexao& conexao, Prompt& prompt, bool& isGerouLog, Acervo acervo,
                         const NotaExcluida& nota) {
    EntradaLog entrada;
    entrada.tipoLog = "E";
    entrada.tipoDocumento = acervo == Acervo::Entrada ? "E" : "S";
    entrada.mensagem =
        acervo == Acervo::CTe ? "Exclusão de CT-e pelo usuário" : "Exclusão de nota pelo usuário";
    entrada.chave = nota.chave;
    entrada.entidade = nota.nome;
    entrada.numeroNota = nota.numero;
    entrada.serie = nota.serie;
    entrada.emissao = nota.emissao;
    GravaLog(conexao, prompt, entrada, isGerouLog);
}

std::optional<int> diasParaConfirmar(int stManifesto2, const std::optional<DataHora>& dtCiencia,
                                     const std::optional<DataHora>& dtEmissao, int stNfe,
                                     std::chrono::year_month_day hoje) {
    const bool cancelada = stNfe == 101 || stNfe == 151;
    std::optional<DataHora> desde;
    if (stManifesto2 == 4) desde = dtCiencia ? dtCiencia : dtEmissao;
    if (stManifesto2 == 0) desde = dtEmissao;
    if (!desde) return cancelada ? std::optional<int>(0) : std::nullopt;
    if (cancelada) return 0;
    // Ties go to the even day, as the grids have always rounded.
    const double dias = std::nearbyint(diaJuliano(dataHoraDoDia(hoje)) - diaJuliano(*desde));
    const int restantes = 180 - static_cast<int>(dias);
    return restantes < 0 ? 0 : restantes;
}

}  // namespace fiscora
