#pragma once

#include <QFont>
#include <QString>

namespace rendo::gui {

// The font a window asks for by its Windows name ("ＭＳ Ｐゴシック",
// "ＭＳ ゴシック", ...) and its height in pixels at 96 dpi (a negative
// height, as the windows give it, is the character height), mapped to an
// installed Japanese font of the same kind (proportional or fixed pitch) and
// scaled to the screen's resolution.
QFont mappedFont(const QString& windowsFamily, int height);

// The program-wide fonts of the dialogs: the base font they are designed
// for ("ＭＳ Ｐゴシック" at 13 px) and the display font the operator chose,
// which starts as the base font.
QFont baseFont();
QFont displayFont();
void setDisplayFont(const QFont& font);
// The operator's screen font: an installed family keeps its name, a Windows
// one is mapped; pointSize 0 keeps the base size; style 1 bold, 2 italic,
// 3 both.
QFont operatorFont(const QString& family, int pointSize, int style);
// Makes the operator's screen font of the current window look the display
// font; without a font name the base font.
void applyOperatorFont();

}  // namespace rendo::gui
