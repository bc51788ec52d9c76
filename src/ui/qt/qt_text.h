// Text conversions between the framework (UTF-8 std::string) and Qt.
#pragma once

#include <QString>
#include <string>

namespace kanafix::ui::qt {

inline QString ToQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQString(const QString& text) {
    return text.toStdString();
}

// The text as a control shows it: "\r\n" and a lone "\r" or "\n" each break
// the line.
inline QString DisplayText(const std::string& text) {
    QString shown = ToQString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

}  // namespace kanafix::ui::qt
