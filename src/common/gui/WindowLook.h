#pragma once

#include <QColor>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace rendo::gui {

// What the windows take from the logged-on operator and the connected data
// set. The window base reads no database: the program hands in where the
// values come from, and each window asks when it shows.
struct WindowLook {
    // The operator's screen colours (COLORREF) by setting name; absent until
    // the settings are loaded.
    std::map<std::string, std::uint32_t, std::less<>> colours;
    // The operator's screen font; an empty name keeps the base font.
    QString fontName;
    int fontSize = 0;
    int fontStyle = 0;
    // Branches are called facilities in the labels of a medical corporation.
    bool medicalCorp = false;

    // The colour setting, its default until loaded.
    QColor colour(std::string_view name, std::uint32_t fallback) const;
};

// A COLORREF (0x00BBGGRR) as a colour.
QColor colorOf(std::uint32_t ref);

// Where the current look comes from; without a source, the defaults.
void setWindowLookSource(std::function<WindowLook()> source);
WindowLook currentWindowLook();

}  // namespace rendo::gui
