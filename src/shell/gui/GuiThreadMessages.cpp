/*
 * Installs itself as the user-message handler for its lifetime and restores the previous one on
 * destruction. Calls on the context object's thread go straight to the handler it found. Calls
 * from other threads run on that thread through a blocking queued call, so the worker waits for
 * the answer. Cancel is returned if that call does not run.
 */
#include "shell/gui/GuiThreadMessages.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <string>

namespace rendo::gui {

GuiThreadMessages::GuiThreadMessages(QObject* context)
    : m_context(context), m_next(userMessages()), m_previous(setUserMessages(this))
{
}

GuiThreadMessages::~GuiThreadMessages()
{
    setUserMessages(m_previous);
}

MessageResult GuiThreadMessages::show(MessageKind kind, std::string_view text,
                                      MessageButtons buttons, std::string_view caption)
{
    if (QThread::currentThread() == m_context->thread()) {
        return m_next.show(kind, text, buttons, caption);
    }
    // The views would dangle only if the worker went on; it waits here.
    MessageResult result = MessageResult::Cancel;
    const std::string textCopy(text);
    const std::string captionCopy(caption);
    QMetaObject::invokeMethod(
        m_context, [&] { result = m_next.show(kind, textCopy, buttons, captionCopy); },
        Qt::BlockingQueuedConnection);
    return result;
}

}  // namespace rendo::gui
