#include "db/conexao.h"

#include <langinfo.h>
#include <soci/firebird/soci-firebird.h>
#include <soci/odbc/soci-odbc.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "core/nomes.h"
#include "db/conexao_descricao.h"
#include "db/conexao_interno.h"
#include "db/motor_embutido.h"

namespace fiscora {
namespace {

// Enough for every statement the importer and the reports run over and over;
// a statement run once costs a slot only until it falls off the end.
constexpr std::size_t kComandosPreparados = 64;

// Read committed with record versions, as the program has always worked; a
// writer meeting a locked row waits up to 10 seconds instead of failing at
// once (the timeout item is followed by its length, 1, and the value).
constexpr char tpbLeituraConfirmada[] = {
    isc_tpb_version3,
    isc_tpb_write,
    isc_tpb_read_committed,
    isc_tpb_rec_version,
    // No transaction-wide undo log: the folder run files hundreds of
    // documents in one transaction, and a rollback (rare) can leave the
    // engine's garbage collector to remove what it wrote. Savepoints keep
    // their own undo logs.
    isc_tpb_no_auto_undo,
    isc_tpb_wait,
    isc_tpb_lock_timeout,
    1,
    10,
};

soci::firebird_session_backend& backendFirebird(soci::session& sessao) {
    return *static_cast<soci::firebird_session_backend*>(sessao.get_backend());
}

bool temQuebraOuNulo(std::string_view texto) {
    return texto.find_first_of(std::string_view("\0\r\n", 3)) != texto.npos;
}

// The Firebird client converts file names from the character set of the
// process's locale; outside a UTF-8 locale a name with accents cannot be
// converted and the engine's own message does not say why.
void exigeLocalidadeUtf8(std::string_view caminho) {
    const bool ascii = std::all_of(caminho.begin(), caminho.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return;
    const char* codificacao = nl_langinfo(CODESET);
    if (codificacao != nullptr && std::strcmp(codificacao, "UTF-8") == 0) return;
    throw ErroBanco("O caminho " + std::string(caminho) +
                    " tem caracteres acentuados e o programa não está numa localidade UTF-8 "
                    "(veja LANG e LC_ALL).");
}

// A literal for a statement that cannot take parameters.
std::string literalSql(std::string_view texto) {
    std::string literal = "'";
    for (char c : texto) {
        literal += c;
        if (c == '\'') literal += '\'';
    }
    return literal + "'";
}

std::unique_ptr<soci::session> abreSessao(TipoBanco tipo, const std::string& texto) {
    if (tipo == TipoBanco::Firebird) {
        return std::make_unique<soci::session>(soci::firebird, texto);
    }
    soci::connection_parameters parametros(soci::odbc, texto);
    // No driver dialog: there is no one to answer it on this platform.
    parametros.set_option(soci::odbc_option_driver_complete, "0");
    return std::make_unique<soci::session>(parametros);
}

}  // namespace

namespace banco {

std::string textoStatus(const ISC_STATUS* status) {
    std::string texto;
    char buffer[1024];
    const ISC_STATUS* p = status;
    while (fb_interpret(buffer, sizeof buffer, &p) > 0) {
        if (!texto.empty()) texto += "\n";
        texto += buffer;
    }
    return texto.empty() ? std::string("Erro desconhecido do Firebird.") : texto;
}

}  // namespace banco

std::size_t Resultado::coluna(std::string_view nome) const {
    for (std::size_t i = 0; i < colunas.size(); ++i) {
        if (mesmoNome(colunas[i], nome)) return i;
    }
    throw ErroBanco("A coluna " + std::string(nome) + " não está no resultado.");
}

void Conexao::Interno::iniciaFirebird(Conexao& conexao) {
    isc_tr_handle* transacao = conexao.interno_->transacaoFirebird;
    if (*transacao != 0) return;
    ISC_STATUS_ARRAY status;
    if (isc_start_transaction(status, transacao, 1, &backendFirebird(*conexao.sessao_).dbhp_,
                              static_cast<int>(sizeof tpbLeituraConfirmada),
                              tpbLeituraConfirmada) != 0) {
        throw ErroBanco(banco::textoStatus(status));
    }
}

void Conexao::Interno::confirmaFirebird(Conexao& conexao) {
    try {
        conexao.sessao_->commit();
    } catch (const soci::soci_error& e) {
        banco::relancaErro(conexao.tipo(), e);
    }
}

void Conexao::Interno::desfazFirebird(Conexao& conexao) noexcept {
    try {
        conexao.sessao_->rollback();
    } catch (...) {
        // The engine already dropped the transaction (a lost connection):
        // forget the handle so that closing the session does not try to
        // commit it.
        *conexao.interno_->transacaoFirebird = 0;
    }
}

namespace {

Conexao::Observador& observadorInicial() {
    static Conexao::Observador observador;
    return observador;
}

}  // namespace

void Conexao::defineObservadorInicial(Observador observador) {
    observadorInicial() = std::move(observador);
}

Conexao::Conexao(ParametrosConexao parametros)
    : parametros_(std::move(parametros)),
      interno_(std::make_unique<Interno>()),
      observador_(observadorInicial()) {}

std::unique_ptr<Conexao> Conexao::abre(const ParametrosConexao& parametros) {
    if (parametros.tipo == TipoBanco::Firebird) usaMotorDaInstalacao();
    if (parametros.tipo == TipoBanco::Firebird) exigeLocalidadeUtf8(parametros.banco);
    if (parametros.tipo == TipoBanco::Firebird && parametros.host.empty()) {
        std::error_code erro;
        if (!std::filesystem::exists(parametros.banco, erro)) {
            throw ErroBanco("O banco de dados " + parametros.banco + " não existe.");
        }
    }
    return abreCom(parametros, textoConexao(parametros));
}

std::unique_ptr<Conexao> Conexao::abreOdbc(TipoBanco dialeto, const std::string& textoOdbc) {
    if (dialeto == TipoBanco::Firebird) {
        throw ErroBanco("O Firebird não é aberto por ODBC.");
    }
    ParametrosConexao parametros;
    parametros.tipo = dialeto;
    return abreCom(parametros, textoOdbc);
}

std::unique_ptr<Conexao> Conexao::abreCom(const ParametrosConexao& parametros,
                                          const std::string& texto) {
    std::unique_ptr<Conexao> conexao(new Conexao(parametros));
    try {
        conexao->sessao_ = abreSessao(parametros.tipo, texto);
        if (parametros.tipo == TipoBanco::Firebird) {
            // SOCI starts a snapshot transaction to hand out its handle's
            // address; it is dropped before anything runs in it.
            auto& backend = backendFirebird(*conexao->sessao_);
            conexao->interno_->transacaoFirebird = backend.current_transaction();
            conexao->sessao_->rollback();
        }
        // A driver that drops prepared statements at the end of a transaction
        // gets each statement prepared for its own run, as it expects.
        const bool guarda = parametros.tipo == TipoBanco::Firebird ||
                            banco::preparadosSobrevivemOdbc(*conexao->sessao_);
        conexao->interno_->preparados = banco::criaPreparados(*conexao->sessao_, parametros.tipo,
                                                              guarda ? kComandosPreparados : 0);
    } catch (const soci::soci_error& e) {
        banco::relancaErro(parametros.tipo, e);
    }
    return conexao;
}

void Conexao::criaBancoFirebird(const std::string& caminho, const std::string& usuario,
                                const std::string& senha) {
    if (caminho.empty() || temQuebraOuNulo(caminho) || temQuebraOuNulo(usuario) ||
        temQuebraOuNulo(senha)) {
        throw ErroBanco("Caminho, usuário ou senha inválidos para criar o banco de dados.");
    }
    // The same limit as the connection: the driver cannot open such a path.
    if (caminho.find('"') != std::string::npos) {
        throw ErroBanco("O caminho do banco de dados não pode conter aspas duplas.");
    }
    exigeLocalidadeUtf8(caminho);
    std::error_code erro;
    if (std::filesystem::exists(caminho, erro)) {
        throw ErroBanco("O banco de dados " + caminho + " já existe.");
    }
    usaMotorDaInstalacao();
    std::string sql = "CREATE DATABASE " + literalSql(caminho);
    if (!usuario.empty()) sql += " USER " + literalSql(usuario);
    if (!senha.empty()) sql += " PASSWORD " + literalSql(senha);
    sql += " PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8";

    ISC_STATUS_ARRAY status;
    isc_db_handle base = 0;
    isc_tr_handle transacao = 0;
    if (isc_dsql_execute_immediate(status, &base, &transacao, 0, sql.c_str(), SQL_DIALECT_V6,
                                   nullptr) != 0) {
        throw ErroBanco(banco::textoStatus(status));
    }
    if (isc_detach_database(status, &base) != 0) throw ErroBanco(banco::textoStatus(status));
}

Conexao::~Conexao() {
    if (!sessao_) return;
    interno_->preparados.reset();
    if (emTransacao_) desfaz();
    // SOCI's Firebird session throws from its destructor when detaching
    // fails, which would end the program; a connection that is already gone
    // is left to the operating system instead.
    if (tipo() == TipoBanco::Firebird && !sessao_->is_connected()) {
        *interno_->transacaoFirebird = 0;
        (void)sessao_.release();
    }
}

void Conexao::inicia() {
    if (emTransacao_) return;
    try {
        if (tipo() == TipoBanco::Firebird) {
            Interno::iniciaFirebird(*this);
        } else {
            // ODBC: auto-commit off until the commit or rollback, which turn
            // it back on, so statements outside a unit of work still commit
            // on their own.
            sessao_->begin();
        }
    } catch (const soci::soci_error& e) {
        banco::relancaErro(tipo(), e);
    }
    emTransacao_ = true;
}

void Conexao::confirma() {
    if (!emTransacao_) return;
    emTransacao_ = false;
    ++geracao_;
    marcas_ = 0;
    try {
        sessao_->commit();
    } catch (const soci::soci_error& e) {
        desfaz();
        banco::relancaErro(tipo(), e);
    }
}

void Conexao::desfaz() {
    emTransacao_ = false;
    ++geracao_;
    marcas_ = 0;
    if (tipo() == TipoBanco::Firebird) {
        Interno::desfazFirebird(*this);
        return;
    }
    try {
        sessao_->rollback();
    } catch (...) {
        // Nothing more can be undone; the caller is already reporting a failure.
    }
}

// Outside an explicit transaction each statement on Firebird runs in one of
// its own, committed at once: nothing is left pending, and no reader keeps a
// transaction open (which would hold back the engine's garbage collection).
// ODBC's auto-commit does the same on the other engines.
banco::SaidaComando Conexao::Interno::roda(Conexao& conexao, std::string_view sql,
                                           const Parametros& parametros, std::size_t limite) {
    struct Cronometro {
        const Conexao& conexao;
        std::string_view sql;
        std::chrono::steady_clock::time_point inicio = std::chrono::steady_clock::now();
        ~Cronometro() {
            if (conexao.observador_) {
                conexao.observador_(sql, std::chrono::steady_clock::now() - inicio);
            }
        }
    } cronometro{conexao, sql};
    const bool avulso = !conexao.emTransacao_ && conexao.tipo() == TipoBanco::Firebird;
    if (avulso) iniciaFirebird(conexao);
    try {
        auto saida = banco::rodaComando(*conexao.interno_->preparados, sql, parametros, limite);
        if (avulso) confirmaFirebird(conexao);
        return saida;
    } catch (const soci::soci_error& e) {
        if (avulso) desfazFirebird(conexao);
        banco::relancaErro(conexao.tipo(), e);
    } catch (...) {
        if (avulso) desfazFirebird(conexao);
        throw;
    }
}

long long Conexao::executa(std::string_view sql, const Parametros& parametros) {
    return Interno::roda(*this, sql, parametros, 0).afetadas;
}

Resultado Conexao::consulta(std::string_view sql, const Parametros& parametros) {
    return std::move(Interno::roda(*this, sql, parametros, 0).resultado);
}

std::int64_t Conexao::inteiro(std::string_view sql, const Parametros& parametros) {
    const auto saida = Interno::roda(*this, sql, parametros, 1);
    if (saida.resultado.linhas.empty() || saida.resultado.linhas.front().empty()) return 0;
    const Valor& valor = saida.resultado.linhas.front().front();
    if (const auto* n = std::get_if<std::int64_t>(&valor)) return *n;
    if (std::holds_alternative<Nulo>(valor)) return 0;
    // Oracle hands sequence values over as plain NUMBER.
    if (const auto* d = std::get_if<Decimal>(&valor)) {
        std::int64_t n = 0;
        const auto& t = d->texto;
        const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), n);
        if (erro == std::errc() && fim == t.data() + t.size()) return n;
    }
    throw ErroBanco("A consulta não devolveu um número inteiro.");
}

}  // namespace fiscora
