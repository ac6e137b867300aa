#include <gtest/gtest.h>

#include <QApplication>
#include <QObject>
#include <QTest>
#include <QThread>
#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/gui/GuiThreadMessages.h"
#include "support/MessageRecorder.h"

namespace rendo::gui {
namespace {

// Notes the thread each message is shown on, as a message box would need
// the GUI thread.
class ThreadNoting final : public UserMessages {
public:
    ThreadNoting() : m_next(userMessages()), m_previous(setUserMessages(this)) {}
    ~ThreadNoting() override { setUserMessages(m_previous); }
    ThreadNoting(const ThreadNoting&) = delete;
    ThreadNoting& operator=(const ThreadNoting&) = delete;

    MessageResult show(MessageKind kind, std::string_view text, MessageButtons buttons,
                       std::string_view caption) override
    {
        onGuiThread.push_back(QThread::currentThread() == qApp->thread());
        return m_next.show(kind, text, buttons, caption);
    }

    std::vector<bool> onGuiThread;

private:
    UserMessages& m_next;
    UserMessages* m_previous;
};

// Messages of a worker reach the sink on the GUI thread one by one, in the
// worker's order, and the worker gets each answer before it goes on.
TEST(GuiThreadMessagesTest, WorkerMessagesArriveInOrderWithTheirAnswers)
{
    test::MessageRecorder recorder;
    ThreadNoting threads;
    recorder.answer(MessageResult::No);
    recorder.answer(MessageResult::Yes);
    QObject context;
    std::vector<MessageResult> answers;
    std::atomic<bool> done{false};
    {
        const GuiThreadMessages messages(&context);
        std::thread worker([&] {
            answers.push_back(showMessage(MessageKind::Confirmation, "一", MessageButtons::YesNo));
            answers.push_back(showMessage(MessageKind::Confirmation, "二", MessageButtons::YesNo));
            answers.push_back(showMessage(MessageKind::Error, "三"));
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
        worker.join();
        // On the GUI thread itself the message goes straight on.
        showMessage(MessageKind::Information, "四");
    }
    ASSERT_EQ(recorder.shown().size(), 4u);
    EXPECT_EQ(recorder.shown()[0].text, "一");
    EXPECT_EQ(recorder.shown()[1].text, "二");
    EXPECT_EQ(recorder.shown()[2].text, "三");
    EXPECT_EQ(recorder.shown()[3].text, "四");
    EXPECT_EQ(answers, (std::vector<MessageResult>{MessageResult::No, MessageResult::Yes,
                                                   MessageResult::Ok}));
    EXPECT_EQ(threads.onGuiThread, (std::vector<bool>{true, true, true, true}));
    // The sink before it is back in place.
    EXPECT_EQ(&userMessages(), &threads);
}

}  // namespace
}  // namespace rendo::gui
