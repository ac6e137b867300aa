/*
 * Maps a Windows font name and a pixel height to an installed Japanese family of the same pitch,
 * scaled by the primary screen's logical resolution. It also keeps the program-wide display font
 * in a function-local static that starts as the base font. applyOperatorFont refreshes that static
 * from the current window look, and displayFont reads it.
 */
#include "common/gui/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <algorithm>

#include "common/gui/WindowLook.h"

namespace rendo::gui {
namespace {

// Installed Japanese families, best first. The "P" fonts are proportional,
// the others fixed pitch, as the Windows fonts they stand in for.
const QStringList& proportionalFamilies()
{
    static const QStringList families{QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                                      QStringLiteral("Noto Sans CJK JP"),
                                      QStringLiteral("VL PGothic")};
    return families;
}

const QStringList& fixedFamilies()
{
    static const QStringList families{QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"),
                                      QStringLiteral("Noto Sans Mono CJK JP"),
                                      QStringLiteral("VL Gothic")};
    return families;
}

// Names containing "UI" also count as proportional.
bool isProportional(const QString& windowsFamily)
{
    // "ＭＳ Ｐゴシック", "MS PGothic", "ＭＳ Ｐ明朝": the full-width or plain P.
    return windowsFamily.contains(QStringLiteral("Ｐ")) ||
           windowsFamily.contains(QStringLiteral("MS P"), Qt::CaseInsensitive) ||
           windowsFamily.contains(QStringLiteral("UI"), Qt::CaseInsensitive);
}

// Candidates are tried in list order and matched case-insensitively. With none installed the
// result is empty, and the caller keeps Qt's default family with only a style hint.
QString installedFamily(const QStringList& candidates)
{
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : candidates) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            return family;
        }
    }
    return {};
}

}  // namespace

QFont mappedFont(const QString& windowsFamily, int height)
{
    const bool proportional = isProportional(windowsFamily);
    QFont font;
    const QString family = installedFamily(proportional ? proportionalFamilies() : fixedFamilies());
    if (!family.isEmpty()) {
        font.setFamily(family);
    }
    font.setStyleHint(proportional ? QFont::SansSerif : QFont::Monospace);
    font.setFixedPitch(!proportional);
    // Sizes are given for 96 dpi; pixel sizes scale with the device pixel
    // ratio by themselves, a logical resolution above 96 dpi is applied here.
    const int pixels = height < 0 ? -height : height;
    qreal scale = 1.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
        // Scale never drops below 1: at 144 logical dpi a height of -13 gives 13 × 1.5 = 19.5,
        // rounded to 20 px, while at 72 dpi it stays 13 px.
        scale = std::max<qreal>(1.0, screen->logicalDotsPerInch() / 96.0);
    }
    // Height 0 still gives a 1-pixel font, since a pixel size must be positive.
    font.setPixelSize(std::max(1, qRound(pixels * scale)));
    return font;
}

namespace {

QFont& displayFontSlot()
{
    // Set from baseFont on first use, so the font database is queried only then.
    static QFont font = baseFont();
    return font;
}

}  // namespace

QFont baseFont()
{
    return mappedFont(QStringLiteral("ＭＳ Ｐゴシック"), -13);
}

QFont displayFont()
{
    return displayFontSlot();
}

void setDisplayFont(const QFont& font)
{
    displayFontSlot() = font;
}

QFont operatorFont(const QString& family, int pointSize, int style)
{
    QFont font = baseFont();
    if (!family.isEmpty()) {
        // An installed name is used as it is, keeping the base font's size; an unknown one is
        // mapped like a Windows name at 13 px.
        if (QFontDatabase::families().contains(family, Qt::CaseInsensitive)) {
            font.setFamily(family);
        } else {
            font = mappedFont(family, -13);
        }
    }
    if (pointSize > 0) {
        // A positive point size replaces the pixel size set before; 0 or less keeps it.
        font.setPointSize(pointSize);
    }
    // Bit 1 is bold and bit 2 italic, so style 3 sets both.
    font.setBold((style & 1) != 0);
    font.setItalic((style & 2) != 0);
    return font;
}

void applyOperatorFont()
{
    const WindowLook look = currentWindowLook();
    if (look.fontName.isEmpty()) {
        setDisplayFont(baseFont());
        return;
    }
    setDisplayFont(operatorFont(look.fontName, look.fontSize, look.fontStyle));
}

}  // namespace rendo::gui
