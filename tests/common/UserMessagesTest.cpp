/*
 * Checks the user-message layer: how text is made fit for a terminal, what the standard-error sink
 * writes and answers when no window can ask, and that a MessageRecorder replaces the active sink
 * only while it exists.
 */
#include <gtest/gtest.h>

#include "common/UserMessages.h"
#include "support/MessageRecorder.h"

namespace rendo {
namespace {

TEST(UserMessagesTest, TerminalTextTurnsCarriageReturnsIntoLines)
{
    // A carriage return, alone or before a line feed, becomes one line feed. Tab is kept, and
    // other control bytes come out as visible escapes.
    struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"一行", "一行"},
        {"上\r下", "上\n下"},
        {"上\r\r下\r", "上\n\n下\n"},
        {"上\r\n下", "上\n下"},
        // A name that carries escape sequences cannot drive the terminal.
        {"名前\x1b]0;題\x07\t\xc2\x9b"
         "2J\x7f",
         "名前\\x1B]0;題\\x07\t\\u009B2J\\x7F"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StandardErrorMessages::terminalText(c.text), c.expected) << c.text;
    }
}

TEST(UserMessagesTest, WithoutWindowsQuestionsGetTheCautiousAnswer)
{
    StandardErrorMessages sink;
    // With no window, each question takes the answer that changes nothing: No for Yes/No and
    // Cancel for OK/Cancel.
    testing::internal::CaptureStderr();
    EXPECT_EQ(sink.show(MessageKind::Confirmation, "削除しますか？", MessageButtons::YesNo, {}),
              MessageResult::No);
    EXPECT_EQ(sink.show(MessageKind::Warning, "続けますか？", MessageButtons::OkCancel, {}),
              MessageResult::Cancel);
    EXPECT_EQ(sink.show(MessageKind::Error, "失敗\r理由", MessageButtons::Ok, "接続"),
              MessageResult::Ok);
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("[エラー] 接続:\n失敗\n理由\n"), std::string::npos) << written;
}

TEST(UserMessagesTest, RecorderIsTheSinkWhileItLives)
{
    {
        test::MessageRecorder recorder;
        recorder.answer(MessageResult::No);
        EXPECT_EQ(showMessage(MessageKind::Confirmation, "Q", MessageButtons::YesNo),
                  MessageResult::No);
        ASSERT_EQ(recorder.shown().size(), 1u);
        EXPECT_EQ(recorder.shown()[0].text, "Q");
    }
    // Once the recorder is destroyed, userMessages() is the standard-error sink again.
    EXPECT_NE(dynamic_cast<StandardErrorMessages*>(&userMessages()), nullptr);
}

}  // namespace
}  // namespace rendo
