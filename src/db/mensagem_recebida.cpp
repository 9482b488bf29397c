/*
 * Stores, marks and deletes snfetm rows keyed by date, time and sequence. The insert retries on a
 * duplicate key by moving the time forward. The update and the delete find the row only when given
 * the message as the insert left it.
 */
#include "db/mensagem_recebida.h"

namespace fiscora {
namespace {

// The three key columns, used as the insert's first values and as the whole WHERE of the update
// and the delete.
Parametros chave(const MensagemRecebida& m) {
    return {{"dt_msg", m.data}, {"hr_msg", m.hora}, {"sq_msg", m.sequencia}};
}

// Empty texts are stored as NULL, not as empty strings.
Valor textoOuNulo(const std::string& s) {
    if (s.empty()) return Nulo{};
    return s;
}

// Carries seconds into minutes and minutes into hours. The hour wraps at 24 without touching the
// day, so 23:59:59 becomes 00:00:00 under the same DT_MSG.
DataHora umSegundoDepois(DataHora h) {
    if (++h.segundo < 60) return h;
    h.segundo = 0;
    if (++h.minuto < 60) return h;
    h.minuto = 0;
    h.hora = (h.hora + 1) % 24;
    return h;
}

}  // namespace

void gravaMensagemRecebida(Conexao& conexao, MensagemRecebida& m) {
    constexpr int kTentativas = 60;
    for (int tentativa = 1;; ++tentativa) {
        // The parameters are rebuilt on each try because a duplicate moved m.hora.
        Parametros p = chave(m);
        p.emplace_back("ds_from", textoOuNulo(m.remetente));
        p.emplace_back("ds_to", textoOuNulo(m.destinatarios));
        p.emplace_back("ds_assunto", textoOuNulo(m.assunto));
        if (m.envio) {
            p.emplace_back("dt_envio", DataHora{m.envio->ano, m.envio->mes, m.envio->dia, 0, 0, 0});
            // The send moment is split the same way as the key: the date at midnight, and the time
            // of day on the fixed base day written here.
            p.emplace_back("hr_envio", DataHora{1899, 12, 30, m.envio->hora, m.envio->minuto,
                                                m.envio->segundo});
        } else {
            p.emplace_back("dt_envio", Nulo{});
            p.emplace_back("hr_envio", Nulo{});
        }
        p.emplace_back("ds_msg", textoOuNulo(m.texto));
        try {
            emTransacao(conexao, [&] {
                conexao.executa(
                    "INSERT INTO snfetm (dt_msg, hr_msg, sq_msg, ds_from, ds_to, ds_assunto, "
                    "dt_envio, hr_envio, ds_msg) VALUES (:dt_msg, :hr_msg, :sq_msg, :ds_from, "
                    ":ds_to, :ds_assunto, :dt_envio, :hr_envio, :ds_msg)",
                    p);
            });
            return;
        } catch (const ErroDuplicidade&) {
            // Tries 1 to 60 use the time plus 0 to 59 seconds. After the sixtieth duplicate the
            // error reaches the caller.
            if (tentativa >= kTentativas) throw;
            m.hora = umSegundoDepois(m.hora);
        }
    }
}

void marcaMensagemComNota(Conexao& conexao, const MensagemRecebida& m) {
    emTransacao(conexao, [&] {
        conexao.executa(
            "UPDATE snfetm SET tp_status = 'N' WHERE dt_msg = :dt_msg AND hr_msg = :hr_msg AND "
            "sq_msg = :sq_msg",
            chave(m));
    });
}

void excluiMensagemRecebida(Conexao& conexao, const MensagemRecebida& m) {
    emTransacao(conexao, [&] {
        conexao.executa(
            "DELETE FROM snfetm WHERE dt_msg = :dt_msg AND hr_msg = :hr_msg AND sq_msg = :sq_msg",
            chave(m));
    });
}

}  // namespace fiscora
