#pragma once
// Loads the issuer and recipient pick lists without holding up the window:
// a worker thread drives the load, and every database call and every change
// to a widget is handed to the main thread (the connection and the widgets
// belong to it) and waited for there. At most one load runs; a start while
// one runs is ignored. Stopping waits for the worker while the main thread
// keeps serving it, so a stop never deadlocks on a call the worker handed
// over.

#include <QObject>
#include <QStringList>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "db/conexao.h"

namespace fiscora {

class CarregadorListas final : public QObject {
    Q_OBJECT
public:
    // Runs on the main thread: the query, and then what is done with the names.
    using Consulta = std::function<Resultado()>;
    using Aplica = std::function<void(const QStringList& nomes)>;
    using AoFalhar = std::function<void(const std::string& erro)>;

    explicit CarregadorListas(QObject* pai = nullptr);
    ~CarregadorListas() override;

    // false when a load is still running (nothing is started then).
    bool inicia(Consulta consulta, Aplica aplica, AoFalhar aoFalhar);
    bool emExecucao() const { return emExecucao_.load(); }
    // Tells the worker to stop and waits for it.
    void para();

private:
    void trabalha(const Consulta& consulta, const Aplica& aplica, const AoFalhar& aoFalhar);
    // Runs `tarefa` on the main thread and waits; nothing once stopped.
    void naPrincipal(const std::function<void()>& tarefa);

    std::thread trabalhador_;
    std::atomic<bool> emExecucao_{false};
    std::atomic<bool> parar_{false};
};

// The distinct names of a result's column NOME, in the result's order.
QStringList nomesDistintos(const Resultado& resultado);

}  // namespace fiscora
