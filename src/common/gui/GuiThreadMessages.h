#pragma once

#include <functional>

#include "common/UserMessages.h"

class QObject;

namespace rendo::gui {

// While a step runs on a worker thread, the core's messages still reach the
// user as boxes on the GUI thread: a message from the worker waits there
// until the box is answered, so the order and the answers stay as on one
// thread. Installed for its lifetime in front of the sink that was there.
class GuiThreadMessages final : public UserMessages {
public:
    // context lives on the GUI thread.
    explicit GuiThreadMessages(QObject* context);
    ~GuiThreadMessages() override;
    GuiThreadMessages(const GuiThreadMessages&) = delete;
    GuiThreadMessages& operator=(const GuiThreadMessages&) = delete;

    MessageResult show(MessageKind kind, std::string_view text, MessageButtons buttons,
                       std::string_view caption) override;
    MessageResult showFramed(MessageKind kind, std::string_view text, MessageButtons buttons,
                             std::string_view caption) override;

private:
    MessageResult onGuiThread(const std::function<MessageResult()>& show);

    QObject* m_context;
    UserMessages& m_next;
    UserMessages* m_previous;
};

}  // namespace rendo::gui
