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

}  // namespace rendo::gui
