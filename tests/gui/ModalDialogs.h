#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

namespace rendo::test {

// Runs act on the modal dialog of type Box once it shows (waiting up to
// about five seconds for it).
template <typename Box>
void whenShown(std::function<void(Box&)> act, int attempts = 0)
{
    QTimer::singleShot(attempts == 0 ? 0 : 10, [act = std::move(act), attempts]() mutable {
        auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            if (attempts < 500) {
                whenShown<Box>(std::move(act), attempts + 1);
            }
            return;
        }
        act(*box);
    });
}

}  // namespace rendo::test
