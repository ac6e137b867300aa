/*
 * Checks that commaMessageText ends each ASCII-comma-separated piece with a carriage return and
 * drops everything from the first double slash. It also checks that ShowCommaMessage shows exactly
 * one box of the given kind with an Ok button, as seen through test::MessageRecorder.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/CommaMessage.h"
#include "support/MessageRecorder.h"

namespace rendo {
namespace {

TEST(CommaMessageTest, EveryCommaStartsALineAndADoubleSlashEndsTheText)
{
    struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"一行", "一行\r"},
        {"一,二,三", "一\r二\r三\r"},
        {"a,,b", "a\r\rb\r"},
        {"a,", "a\r\r"},
        {",a", "\ra\r"},
        // The Japanese comma is text, not a separator.
        {"ルート・システムディレクトリは、削除できません。<C:\\> ",
         "ルート・システムディレクトリは、削除できません。<C:\\> \r"},
        {"a,b//c,d", "a\rb\r"},
        {"//a,b", ""},
        {"http://host/x", "http:\r"},
        {"a/b,c/", "a/b\rc/\r"},
    };
    // For "a,b//c,d" the text is cut at "//", leaving pieces a and b, so the result is "a\rb\r".
    // An empty text gives no "\r" at all, while "a," gives two.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(commaMessageText(c.text), c.expected);
    }
}

TEST(CommaMessageTest, EightyCommasGiveEightyOneLines)
{
    std::string text;
    std::string expected;
    // Builds "0,1,...,80": 81 numbers joined by 80 commas.
    for (int i = 0; i <= 80; ++i) {
        text += (i ? "," : "") + std::to_string(i);
        expected += std::to_string(i) + "\r";
    }
    EXPECT_EQ(commaMessageText(text), expected);
}

TEST(CommaMessageTest, ShowsOneBoxOfTheGivenKindWithAnOkButton)
{
    for (const auto kind : {MessageKind::Warning, MessageKind::Error, MessageKind::Information}) {
        // A fresh recorder in each pass counts only that kind's box.
        test::MessageRecorder recorder;
        ShowCommaMessage("上,下", kind);
        ASSERT_EQ(recorder.shown().size(), 1u);
        EXPECT_EQ(recorder.shown()[0].kind, kind);
        EXPECT_EQ(recorder.shown()[0].text, "上\r下\r");
        EXPECT_EQ(recorder.shown()[0].buttons, MessageButtons::Ok);
    }
}

TEST(CommaMessageTest, AnEmptyTextShowsAnEmptyBox)
{
    test::MessageRecorder recorder;
    // The box still appears, with the same empty text that commaMessageText gives for "".
    ShowCommaMessage("", MessageKind::Information);
    ASSERT_EQ(recorder.shown().size(), 1u);
    EXPECT_EQ(recorder.shown()[0].text, "");
}

}  // namespace
}  // namespace rendo
