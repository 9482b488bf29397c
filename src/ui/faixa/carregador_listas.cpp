/*
 * A load runs as three steps on the worker. First the query is handed to the main thread. If the
 * query threw, the failure callback runs; otherwise the distinct names are passed to aplica. Both
 * of those also run on the main thread. emExecucao_ marks the worker as alive, and parar_ tells it
 * to drop whatever steps remain.
 */
#include "carregador_listas.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <exception>

#include "consulta/formatos.h"
#include "ui/comum/texto_qt.h"

namespace fiscora {

CarregadorListas::CarregadorListas(QObject* pai) : QObject(pai) {}

CarregadorListas::~CarregadorListas() {
    para();
}

bool CarregadorListas::inicia(Consulta consulta, Aplica aplica, AoFalhar aoFalhar) {
    if (emExecucao_.load()) return false;
    // Assigning to a std::thread that is still joinable ends the program, so the finished worker
    // is joined before a new one is made.
    if (trabalhador_.joinable()) trabalhador_.join();  // the last load, finished
    parar_ = false;
    emExecucao_ = true;
    trabalhador_ = std::thread([this, consulta = std::move(consulta), aplica = std::move(aplica),
                                aoFalhar = std::move(aoFalhar)] {
        trabalha(consulta, aplica, aoFalhar);
        emExecucao_ = false;
    });
    return true;
}

void CarregadorListas::para() {
    parar_ = true;
    // The worker may be waiting for a call it handed to this thread.
    while (emExecucao_.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    if (trabalhador_.joinable()) trabalhador_.join();
}

void CarregadorListas::naPrincipal(const std::function<void()>& tarefa) {
    if (parar_.load()) return;
    QMetaObject::invokeMethod(
        this,
        [this, &tarefa] {
            // Checked again inside the queued call, because a stop can arrive after the call is
            // posted but before the main thread runs it.
            if (!parar_.load()) tarefa();
        },
        Qt::BlockingQueuedConnection);
}

void CarregadorListas::trabalha(const Consulta& consulta, const Aplica& aplica,
                                const AoFalhar& aoFalhar) {
    Resultado resultado;
    std::string erro;
    naPrincipal([&] {
        try {
            resultado = consulta();
        } catch (const std::exception& e) {
            erro = e.what();
        }
    });
    // A stop during the query skips both the failure report and the names.
    if (parar_.load()) return;
    if (!erro.empty()) {
        naPrincipal([&] { aoFalhar(erro); });
        return;
    }
    const QStringList nomes = nomesDistintos(resultado);
    naPrincipal([&] { aplica(nomes); });
}

QStringList nomesDistintos(const Resultado& resultado) {
    QStringList nomes;
    const auto coluna = resultado.coluna("NOME");
    for (const auto& linha : resultado.linhas) nomes << qtexto(textoSimples(linha.at(coluna)));
    // Keeps the first occurrence of each name: names A, B, A give A, B.
    nomes.removeDuplicates();
    return nomes;
}

}  // namespace fiscora
