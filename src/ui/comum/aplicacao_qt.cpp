/*
 * Sets the application's name and installs Qt's Brazilian Portuguese translations at start-up.
 */
#include "aplicacao_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace fiscora {

void preparaAplicacao(QCoreApplication& aplicacao, const QString& nome) {
    QCoreApplication::setApplicationName(nome);
    instalaTraducoesQt(aplicacao);
}

bool instalaTraducoesQt(QCoreApplication& aplicacao) {
    // The texts are Brazilian whatever the machine's language is.
    auto* traducao = new QTranslator(&aplicacao);
    if (!traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traducao;
        return false;
    }
    QCoreApplication::installTranslator(traducao);
    return true;
}

}  // namespace fiscora
