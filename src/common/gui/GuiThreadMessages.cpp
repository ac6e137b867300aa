/*
 * Puts itself in front of the current sink for its lifetime and forwards each message to that sink
 * on the GUI thread. A call from a worker blocks until the box is answered. showDetailed is not
 * overridden, so its default builds the text and goes through this class's show, which also
 * crosses threads.
 */
#include "common/gui/GuiThreadMessages.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace rendo::gui {

// Members start in declaration order, so m_next takes the sink in place before this one is
// installed. Nested instances restore correctly only when destroyed in reverse order.
GuiThreadMessages::GuiThreadMessages(QObject* context)
    : m_context(context), m_next(userMessages()), m_previous(setUserMessages(this))
{
}

GuiThreadMessages::~GuiThreadMessages()
{
    setUserMessages(m_previous);
}

MessageResult GuiThreadMessages::onGuiThread(const std::function<MessageResult()>& show)
{
    if (QThread::currentThread() == m_context->thread()) {
        return show();
    }
    // The worker waits here until the box is answered.
    MessageResult result = MessageResult::Cancel;
    // Capturing by reference is valid because the call blocks until the lambda has run; if it is
    // not invoked, result stays Cancel.
    QMetaObject::invokeMethod(
        m_context, [&] { result = show(); }, Qt::BlockingQueuedConnection);
    return result;
}

MessageResult GuiThreadMessages::show(MessageKind kind, std::string_view text,
                                      MessageButtons buttons, std::string_view caption)
{
    return onGuiThread([&] { return m_next.show(kind, text, buttons, caption); });
}

MessageResult GuiThreadMessages::showFramed(MessageKind kind, std::string_view text,
                                            MessageButtons buttons, std::string_view caption)
{
    return onGuiThread([&] { return m_next.showFramed(kind, text, buttons, caption); });
}

}  // namespace rendo::gui
