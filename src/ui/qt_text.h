#pragma once

#include <QString>
#include <string>

namespace vantorel::ui {

// The core holds UTF-8 std::string; widgets take QString.
inline QString To_Q(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string From_Q(const QString& text) {
    return text.toStdString();
}

} // namespace vantorel::ui
