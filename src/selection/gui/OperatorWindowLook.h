#pragma once

#include "common/gui/WindowLook.h"

namespace rendo::gui {

// The look of the logged-on operator's loaded settings (screen colours and
// font) and of the connected data set (medical corporation or not).
WindowLook operatorWindowLook();

// Makes the windows take their look from the operator's settings and the
// connected data set from now on.
void installOperatorWindowLook();

}  // namespace rendo::gui
