#include "atualiza_estrutura.h"

#include <algorithm>
#include <cctype>
#include <thread>

#include "core/datas.h"
#include "core/versao.h"
#include "db/ddl.h"
#include "db/ddl_consultas.h"
#include "db/esquema.h"
#include "db/existencia.h"
#include "db/registro_eventos.h"

namespace fiscora {
namespace {

// Another program may be creating the same object right now: its DDL holds
// locks until it commits. A failed creation is taken as done when the object
// then exists; otherwise it is retried for a few seconds before it counts as
// an error.
constexpr int kTentativas = 25;
constexpr auto kEspera = std::chrono::milliseconds(200);

// Errors that another transaction's work in progress causes, and that go
// away once it commits or rolls back.
bool conflitoDeConcorrencia(const std::exception& e) {
    std::string texto = e.what();
    std::transform(texto.begin(), texto.end(), texto.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* marca : {"lock", "deadlock", "concurrent", "in use", "duplicate"}) {
        if (texto.find(marca) != std::string::npos) return true;
    }
    return false;
}

template <typename Existe, typename Cria>
bool criaSeFalta(Conexao& conexao, Existe existe, Cria cria) {
    for (int tentativa = 1;; ++tentativa) {
        if (existe()) return false;
        try {
            emTransacao(conexao, cria);
            return true;
        } catch (const std::exception& e) {
            if (existe()) return false;
            if (tentativa == kTentativas || !conflitoDeConcorrencia(e)) throw;
            std::this_thread::sleep_for(kEspera);
        }
    }
}

void executaCada(Conexao& conexao, const std::vector<std::string>& comandos) {
    for (const auto& sql : comandos) conexao.executa(sql);
}

void criaGeradores(Conexao& conexao, RelatorioEstrutura& relatorio) {
    if (conexao.tipo() == TipoBanco::SqlServer) return;
    for (const std::string_view gerador : geradoresEsquema()) {
        const auto comandos = comandosGerador(conexao.tipo(), gerador);
        // CREATE first and committed on its own: the start value is set only
        // by whoever created it, never over a generator already in use.
        const bool criou = criaSeFalta(
            conexao, [&] { return existeGerador(conexao, gerador); },
            [&] { conexao.executa(comandos.front()); });
        if (!criou) continue;
        emTransacao(conexao, [&] { executaCada(conexao, {comandos.begin() + 1, comandos.end()}); });
        relatorio.criados.push_back("gerador " + std::string(gerador));
    }
}

void criaTabelas(Conexao& conexao, RelatorioEstrutura& relatorio) {
    for (const Tabela& tabela : tabelasEsquema()) {
        // Table, key and indexes commit together: another program must never
        // see the table without its key, or its own foreign keys to it fail.
        const bool criou = criaSeFalta(
            conexao, [&] { return existeTabela(conexao, tabela.nome); },
            [&] { executaCada(conexao, comandosTabela(conexao.tipo(), tabela)); });
        if (criou) relatorio.criados.push_back("tabela " + std::string(tabela.nome));
    }
}

void executaIgnorandoErros(Conexao& conexao, const std::vector<std::string>& comandos) {
    for (const auto& sql : comandos) {
        try {
            emTransacao(conexao, [&] { conexao.executa(sql); });
        } catch (const std::exception&) {
            // fails harmlessly when the object exists or the engine lacks the syntax
        }
    }
}

// The value repeated most often in the index's columns is a document filed
// twice before the index existed; the program never removes a document by
// itself, so the index waits until someone deletes the extra copies.
std::string avisoRepetidos(const Tabela& tabela, const Indice& indice, std::int64_t repetidos) {
    std::string colunas;
    for (const auto coluna : indice.colunas) {
        if (!colunas.empty()) colunas += ", ";
        colunas += coluna;
    }
    return "Índice único " + std::string(indice.nome) + " (" + colunas +
           ") não criado: " + std::to_string(repetidos) + " valor(es) repetido(s) em " +
           std::string(tabela.nome) +
           ". Até que as repetições sejam excluídas e a estrutura atualizada de novo, o mesmo "
           "documento pode ser arquivado mais de uma vez.";
}

std::int64_t contaRepetidos(Conexao& conexao, const Tabela& tabela, const Indice& indice) {
    return emTransacao(conexao, [&] { return conexao.inteiro(sqlContaRepetidos(tabela, indice)); });
}

// The unique indexes that tables created before them lack (a new table has
// them from its creation).
void criaIndicesUnicos(Conexao& conexao, RelatorioEstrutura& relatorio) {
    for (const Tabela& tabela : tabelasEsquema()) {
        for (const Indice& indice : tabela.indices) {
            if (!indice.unico || existeIndice(conexao, indice.nome)) continue;
            const std::string comando = comandoCriaIndice(conexao.tipo(), tabela.nome, indice);
            try {
                emTransacao(conexao,
                            [&] { executaCada(conexao, comandosChavesEmBranco(tabela, indice)); });
                if (const auto repetidos = contaRepetidos(conexao, tabela, indice); repetidos > 0) {
                    relatorio.avisos.push_back(avisoRepetidos(tabela, indice, repetidos));
                    continue;
                }
                const bool criou = criaSeFalta(
                    conexao, [&] { return existeIndice(conexao, indice.nome); },
                    [&] { conexao.executa(comando); });
                if (criou) relatorio.criados.push_back("índice " + std::string(indice.nome));
            } catch (const std::exception& e) {
                // Another program may have filed a second copy between the
                // count and the creation.
                std::int64_t repetidos = 0;
                try {
                    repetidos = contaRepetidos(conexao, tabela, indice);
                } catch (const std::exception&) {
                    repetidos = 0;  // unknown: the creation's own error is what gets said
                }
                if (repetidos > 0) {
                    relatorio.avisos.push_back(avisoRepetidos(tabela, indice, repetidos));
                } else {
                    relatorio.erros.push_back(comando + ": " + e.what());
                }
            }
        }
    }
}

// Indexing a table of a million notes takes a while: each search index is
// created only while it is missing, never tried again on every upgrade.
void criaIndicesPesquisa(Conexao& conexao, RelatorioEstrutura& relatorio) {
    for (const IndiceAvulso& i : indicesPesquisa()) {
        const std::string comando =
            comandoCriaIndice(conexao.tipo(), i.tabela, Indice{i.nome, i.colunas, false});
        try {
            const bool criou = criaSeFalta(
                conexao, [&] { return existeIndice(conexao, i.nome); },
                [&] { conexao.executa(comando); });
            if (criou) relatorio.criados.push_back("índice " + std::string(i.nome));
        } catch (const std::exception& e) {
            // One index that cannot be created does not stop the others.
            relatorio.erros.push_back(comando + ": " + e.what());
        }
    }
}

void apagaLayoutsDeGrade(const std::filesystem::path& pasta) {
    for (const std::string_view arquivo : arquivosLayoutGrade()) {
        std::error_code ec;
        std::filesystem::remove(pasta / arquivo, ec);
    }
}

void concedeAcessoFirebird(Conexao& conexao) {
    const Resultado tabelas =
        emTransacao(conexao, [&] { return conexao.consulta(sqlTabelasSnfet()); });
    for (const auto& linha : tabelas.linhas) {
        if (const auto* nome = std::get_if<std::string>(&linha.at(0)))
            concedeAcesso(conexao, *nome);
    }
}

}  // namespace

ErroBancoNaoConfigurado::ErroBancoNaoConfigurado()
    : std::runtime_error("Nenhum banco de dados configurado (seção [DB], chave Database).") {}

std::string mensagemVersaoNaoGravada(const std::filesystem::path& arquivo,
                                     const std::string& motivo) {
    return "A estrutura do banco de dados foi atualizada, mas a versão aplicada não pôde ser "
           "gravada em " +
           arquivo.string() +
           "; a atualização será feita de novo a cada início até que o arquivo possa ser "
           "gravado.\n" +
           motivo;
}

std::int64_t numeroDaVersao(std::string_view versaoTresPartes) {
    std::string digitos;
    for (const char c : versaoTresPartes) {
        if (c != '.') digitos += c;
    }
    if (digitos.empty() || digitos.size() > 18 ||
        !std::all_of(digitos.begin(), digitos.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    return std::stoll(digitos);
}

VersaoExecutavel versaoDoExecutavel() {
    VersaoExecutavel v;
    v.numero = numeroDaVersao(versaoExe(false));
    std::error_code ec;
    const auto quando = std::filesystem::last_write_time("/proc/self/exe", ec);
    v.data = ec ? hoje()
                : diaLocal(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                      std::chrono::file_clock::to_sys(quando)));
    return v;
}

void criaEstrutura(Conexao& conexao, RelatorioEstrutura& relatorio) {
    criaGeradores(conexao, relatorio);
    criaTabelas(conexao, relatorio);
    executaIgnorandoErros(conexao, comandosFinais(conexao.tipo()));
    criaIndicesUnicos(conexao, relatorio);
    criaIndicesPesquisa(conexao, relatorio);
}

void atualizaCampos(Conexao& conexao, RelatorioEstrutura& relatorio) {
    for (const CampoAdicionado& campo : camposAdicionados()) {
        const std::string sql =
            comandoAdicionaColuna(conexao.tipo(), campo.tabela, campo.coluna, campo.tipo);
        try {
            const bool adicionou = criaSeFalta(
                conexao, [&] { return existeColuna(conexao, campo.tabela, campo.coluna); },
                [&] { conexao.executa(sql); });
            if (adicionou) {
                relatorio.adicionados.push_back(std::string(campo.tabela) + "." +
                                                std::string(campo.coluna) + " " +
                                                tipoNoBanco(conexao.tipo(), campo.tipo));
            }
        } catch (const std::exception& e) {
            // One column that cannot be added does not stop the others.
            relatorio.erros.push_back(sql + ": " + e.what());
        }
    }
}

// Firebird does not hold a NUMERIC to its declared precision, so an old
// column may keep values with more integer digits than the new type has
// room for; once widened, the engine would fail to read those rows.
bool cabeNoNovoTipo(Conexao& conexao, const AlargamentoDecimal& alargamento) {
    const std::string limite =
        "1" + std::string(static_cast<std::size_t>(alargamento.precisao - alargamento.escala), '0');
    return emTransacao(conexao, [&] {
               return conexao.inteiro(consultaForaDoLimite(alargamento.tabela, alargamento.coluna),
                                      {{"limite", Decimal{limite}}});
           }) == 0;
}

void alargaDecimais(Conexao& conexao, RelatorioEstrutura& relatorio) {
    for (const AlargamentoDecimal& alargamento : alargamentosDecimais()) {
        const std::string sql = comandoAlargaColuna(conexao.tipo(), alargamento.tabela,
                                                    alargamento.coluna, alargamento.tipo);
        try {
            // Checked first: Firebird counts every ALTER of a table against
            // its limit of 255 formats, so it must run once, not per upgrade.
            const auto escala = escalaColuna(conexao, alargamento.tabela, alargamento.coluna);
            if (!escala) continue;
            const auto precisao =
                precisaoColuna(conexao, alargamento.tabela, alargamento.coluna).value_or(0);
            const bool faltamDecimais = *escala < alargamento.escala;
            const bool faltamInteiros =
                precisao - *escala < alargamento.precisao - alargamento.escala;
            if (!faltamDecimais && !faltamInteiros) continue;
            if (!cabeNoNovoTipo(conexao, alargamento)) {
                relatorio.erros.push_back(sql + ": há valores com mais dígitos inteiros do que " +
                                          tipoNoBanco(conexao.tipo(), alargamento.tipo) +
                                          " comporta; a coluna ficou como estava.");
                continue;
            }
            emTransacao(conexao, [&] { conexao.executa(sql); });
            relatorio.alargados.push_back(std::string(alargamento.tabela) + "." +
                                          std::string(alargamento.coluna) + " " +
                                          tipoNoBanco(conexao.tipo(), alargamento.tipo));
        } catch (const std::exception& e) {
            relatorio.erros.push_back(sql + ": " + e.what());
        }
    }
}

RelatorioEstrutura atualizaEstrutura(ContextoEstrutura& ctx) {
    if (ctx.config.DB.Database.empty()) throw ErroBancoNaoConfigurado();

    RelatorioEstrutura relatorio;
    bool forcar = ctx.bancoNovo;
    const auto ultima =
        leData(ctx.config.Opcoes.ULTSTRUT.empty() ? "01/01/1900" : ctx.config.Opcoes.ULTSTRUT);
    // An unreadable date counts as the oldest one: the upgrade runs once more.
    if (!ultima || *ultima < ctx.versao.data) {
        ctx.config.Opcoes.ULTSTRUT = formataData(ctx.versao.data);
        forcar = true;
    }
    if (!(static_cast<double>(ctx.versao.numero) > ctx.config.Opcoes.VERSTRUT) && !forcar) {
        return relatorio;
    }
    relatorio.executou = true;

    ctx.progresso.exibe(0, "Atualizando estrutura do banco de dados...", true);
    try {
        defineTipos(ctx.conexao.tipo());
        try {
            criaEstrutura(ctx.conexao, relatorio);
        } catch (const std::exception& e) {
            const std::string texto =
                std::string("Erro na inicialização da estrutura.\n") + e.what();
            relatorio.erros.push_back(texto);
            ctx.prompt.erro(texto);
        }
        atualizaCampos(ctx.conexao, relatorio);
        alargaDecimais(ctx.conexao, relatorio);
        for (const std::string& aviso : relatorio.avisos) {
            EntradaLog entrada;
            entrada.tipoLog = "P";
            entrada.mensagem = aviso;
            bool gravou = false;
            gravaLog(ctx.conexao, ctx.prompt, entrada, gravou);
        }
        if (ctx.conexao.tipo() == TipoBanco::Firebird) concedeAcessoFirebird(ctx.conexao);
        apagaLayoutsDeGrade(ctx.pastaPrograma);
        ctx.config.Opcoes.VERSTRUT = static_cast<double>(ctx.versao.numero);
        // The schema is in place whether or not the settings can record it
        // (a read-only installation folder): the start goes on, and the
        // person learns why the upgrade will run again next time.
        try {
            ctx.arquivo.grava(ctx.config);
        } catch (const std::exception& e) {
            const std::string texto = mensagemVersaoNaoGravada(ctx.arquivo.arquivo(), e.what());
            relatorio.erros.push_back(texto);
            ctx.prompt.erro(texto);
        }
        copiaSchemas(ctx.config, ctx.pastaPrograma, ctx.modos, true, ctx.pastaQuilvar);
    } catch (...) {
        ctx.progresso.oculta();
        throw;
    }
    ctx.progresso.oculta();
    return relatorio;
}

}  // namespace fiscora
