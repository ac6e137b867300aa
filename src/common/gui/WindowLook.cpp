/*
 * Keeps one process-wide provider of the window look. setWindowLookSource replaces it, and
 * currentWindowLook calls it on every request. With no provider set, currentWindowLook returns a
 * default WindowLook.
 */
#include "common/gui/WindowLook.h"

#include <utility>

namespace rendo::gui {
namespace {

std::function<WindowLook()>& lookSource()
{
    // A function-local static is created on first use, so the provider can be set during any other
    // static initialization.
    static std::function<WindowLook()> source;
    return source;
}

}  // namespace

QColor colorOf(std::uint32_t ref)
{
    return QColor(static_cast<int>(ref & 0xFFu), static_cast<int>((ref >> 8) & 0xFFu),
                  static_cast<int>((ref >> 16) & 0xFFu));
}

QColor WindowLook::colour(std::string_view name, std::uint32_t fallback) const
{
    const auto found = colours.find(name);
    // Colours use the COLORREF byte order: low byte red, third byte blue.
    return colorOf(found != colours.end() ? found->second : fallback);
}

void setWindowLookSource(std::function<WindowLook()> source)
{
    lookSource() = std::move(source);
}

WindowLook currentWindowLook()
{
    return lookSource() ? lookSource()() : WindowLook{};
}

}  // namespace rendo::gui
