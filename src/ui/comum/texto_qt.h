#pragma once
// The libraries speak UTF-8 std::string; Qt speaks QString.

#include <QString>
#include <string>
#include <string_view>

namespace fiscora {

inline QString qtexto(std::string_view texto) {
    return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
}

inline std::string utf8(const QString& texto) {
    return texto.toStdString();
}

}  // namespace fiscora
