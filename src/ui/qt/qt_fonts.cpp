#include "ui/qt/qt_fonts.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include "ui/qt/qt_text.h"

namespace kanafix::ui::qt {

namespace {

// Faces named by the templates and their stand-ins on this system: the
// proportional Japanese gothic for the proportional faces (the generic dialog
// face is proportional too), the fixed-width one for the fixed-width face.
struct FaceMapping {
    const char* face;
    const char* family;
};

constexpr FaceMapping kFaceMappings[] = {
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"MS Shell Dlg", "IPAPGothic"},
    {"MS Shell Dlg 2", "IPAPGothic"},
    {"ＭＳ ゴシック", "IPAGothic"},
};

int ScreenDotsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return dpi > 0 ? static_cast<int>(dpi + 0.5) : 96;
}

}  // namespace

QString MappedFamily(const std::string& face) {
    for (const FaceMapping& mapping : kFaceMappings) {
        if (face == mapping.face) {
            return QString::fromLatin1(mapping.family);
        }
    }
    return ToQString(face);
}

QFont DialogFont(const std::string& face, int pointSize) {
    QFont font;
    font.setFamilies({MappedFamily(face), QStringLiteral("IPAGothic"), QStringLiteral("sans-serif")});
    font.setPixelSize(PointsToPixels(pointSize, ScreenDotsPerInch()));
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

DialogBaseUnits MeasureBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    DialogBaseUnits units;
    units.cx = AverageCharWidth(metrics.horizontalAdvance(QString::fromLatin1(kBaseUnitSample)));
    units.cy = metrics.height();
    return units;
}

}  // namespace kanafix::ui::qt
