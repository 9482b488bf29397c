/*
 * Exercises CarregadorListas, which the assertions show calls both the query and the fill callback
 * on the main thread, reports a thrown query through the error callback, refuses a second inicia
 * while a load runs, and lets para end a load still waiting for the main thread. Each test waits
 * on emExecucao with QTest::qWaitFor, which spins the event loop so the queued work can reach the
 * main thread.
 */
#include "ui/faixa/carregador_listas.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <stdexcept>

namespace fiscora {
namespace {

// Builds a two-column Resultado whose second column holds each given name in order; duplicates are
// kept so the loader's own removal of repeats can be checked.
Resultado nomes(std::initializer_list<const char*> lista) {
    Resultado r;
    r.colunas = {"CNPJ", "NOME"};
    for (const char* nome : lista) r.linhas.push_back({std::string("1"), std::string(nome)});
    return r;
}

TEST(CarregadorListas, QueriesAndFillsOnTheMainThreadAndRunsOneLoadAtATime) {
    CarregadorListas carregador;
    QThread* principal = QThread::currentThread();
    bool consultouNaPrincipal = false;
    QStringList aplicados;
    bool aplicouNaPrincipal = false;
    ASSERT_TRUE(carregador.inicia(
        [&] {
            consultouNaPrincipal = QThread::currentThread() == principal;
            return nomes({"ACME", "BETA", "ACME"});
        },
        [&](const QStringList& n) {
            aplicouNaPrincipal = QThread::currentThread() == principal;
            aplicados = n;
        },
        [](const std::string&) { FAIL(); }));
    // A second start while the first runs is ignored.
    EXPECT_FALSE(carregador.inicia([] { return Resultado{}; }, [](const QStringList&) { FAIL(); },
                                   [](const std::string&) {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !carregador.emExecucao(); }));
    EXPECT_TRUE(consultouNaPrincipal);
    EXPECT_TRUE(aplicouNaPrincipal);
    // The query gave ACME, BETA, ACME; the filled list keeps each name's first appearance in
    // order, so the second ACME is dropped.
    EXPECT_EQ(aplicados, (QStringList{"ACME", "BETA"}));
    // Once finished, a new load starts.
    EXPECT_TRUE(carregador.inicia([] { return nomes({"GAMA"}); }, [](const QStringList&) {},
                                  [](const std::string&) {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !carregador.emExecucao(); }));
}

TEST(CarregadorListas, AFailedQueryIsReportedAndNothingIsFilled) {
    CarregadorListas carregador;
    std::string erro;
    ASSERT_TRUE(carregador.inicia([]() -> Resultado { throw std::runtime_error("sem banco"); },
                                  [](const QStringList&) { FAIL(); },
                                  [&](const std::string& e) { erro = e; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !carregador.emExecucao(); }));
    EXPECT_EQ(erro, "sem banco");
}

TEST(CarregadorListas, StoppingWhileTheWorkerWaitsForTheMainThreadEndsWithoutFilling) {
    CarregadorListas carregador;
    bool aplicou = false;
    ASSERT_TRUE(carregador.inicia([] { return nomes({"ACME"}); },
                                  [&](const QStringList&) { aplicou = true; },
                                  [](const std::string&) {}));
    // No event was served yet: the worker is waiting for the query to be run
    // here. Stopping serves it without running anything more.
    carregador.para();
    // No event loop runs after para, so emExecucao must already be false when para returns.
    EXPECT_FALSE(carregador.emExecucao());
    EXPECT_FALSE(aplicou);
}

}  // namespace
}  // namespace fiscora
