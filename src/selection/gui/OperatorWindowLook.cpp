/*
 * Builds a WindowLook from the operator's loaded settings and the connected data set, and installs
 * that builder as the window look source.
 */
#include "selection/gui/OperatorWindowLook.h"

#include "database/ConnectedDataInfo.h"
#include "database/OperatorSettings.h"

namespace rendo::gui {

WindowLook operatorWindowLook()
{
    const TSysDefRec& settings = sysDefSettings();
    WindowLook look;
    // Only colour names present among the settings' integers are copied; absent names stay out of
    // the map.
    for (const char* name : {"ClientColor", "ClientColor2", "ForeColor", "ColHeaderColor"}) {
        if (const auto found = settings.integers.find(name); found != settings.integers.end()) {
            look.colours.emplace(name, static_cast<std::uint32_t>(found->second));
        }
    }
    look.fontName = QString::fromStdString(settings.FontName);
    look.fontSize = settings.value("FontSize");
    look.fontStyle = settings.value("FontStyle");
    look.medicalCorp = ConnectedDataInfo().IsMedicalCorp;
    return look;
}

void installOperatorWindowLook()
{
    // A function is passed rather than a built look, so the settings are read each time the source
    // is called, not frozen at install time.
    setWindowLookSource(operatorWindowLook);
}

}  // namespace rendo::gui
