/*
 * Checks that QtUserMessages shows each message kind in a QMessageBox, or in a TMessageBox2 when
 * framed, and turns the pressed button into a MessageResult. A zero-delay timer reads the box
 * inside its modal loop, stores what it saw in a ShownBox and presses the chosen button, after
 * which the blocking show call returns. FontsTest checks that Windows font names map to installed
 * IPA fonts of the same pitch.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <algorithm>

#include "common/gui/Fonts.h"
#include "common/gui/QtUserMessages.h"
#include "common/gui/TMessageBox2.h"

namespace rendo::gui {
namespace {

// Holds what the open box displayed, read before it closes. The width fields compare the label's
// minimum width with its widest line.
struct ShownBox {
    QString text;
    QStringList captions;
    int labelMinimumWidth = 0;
    int widestLine = 0;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Shows a real box, reads what it shows and presses answer.
MessageResult showAndAnswer(MessageKind kind, std::string_view text, MessageButtons buttons,
                            QMessageBox::StandardButton answer, ShownBox& shown)
{
    // The lambda captures by reference. This holds because messages.show blocks until the click
    // inside the lambda ends the modal loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown.text = box->text();
        shown.icon = box->icon();
        shown.buttons = box->standardButtons();
        for (QAbstractButton* button : box->buttons()) {
            shown.captions << button->text();
        }
        // qt_msgbox_label is the object name of QMessageBox's text label. Without it, both widths
        // stay 0.
        if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            shown.labelMinimumWidth = label->minimumWidth();
            const QFontMetrics metrics(label->font());
            for (const QString& line : box->text().split(QLatin1Char('\n'))) {
                shown.widestLine = std::max(shown.widestLine, metrics.horizontalAdvance(line));
            }
        }
        box->button(answer)->click();
    });
    QtUserMessages messages;
    return messages.show(kind, text, buttons, "連動ﾃﾞｰﾀの作成");
}

TEST(QtUserMessagesTest, ShowsTheKindsIconAndButtonsAndAnswersAsNumbered)
{
    const struct {
        const char* name;
        MessageKind kind;
        MessageButtons buttons;
        QMessageBox::StandardButton press;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons shownButtons;
        MessageResult result;
    } cases[] = {
        {"warning", MessageKind::Warning, MessageButtons::Ok, QMessageBox::Ok, QMessageBox::Warning,
         QMessageBox::Ok, MessageResult::Ok},
        {"error", MessageKind::Error, MessageButtons::Yes, QMessageBox::Yes, QMessageBox::Critical,
         QMessageBox::Yes, MessageResult::Yes},
        {"question", MessageKind::Confirmation, MessageButtons::YesNo, QMessageBox::No,
         QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, MessageResult::No},
        {"information", MessageKind::Information, MessageButtons::OkCancel, QMessageBox::Cancel,
         QMessageBox::Information, QMessageBox::Ok | QMessageBox::Cancel, MessageResult::Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShownBox shown;
        // The '\r' line breaks in the message become '\n' in the box text.
        EXPECT_EQ(showAndAnswer(c.kind, "一行目\r二行目", c.buttons, c.press, shown), c.result);
        EXPECT_EQ(shown.text, QStringLiteral("一行目\n二行目"));
        EXPECT_EQ(shown.icon, c.icon);
        EXPECT_EQ(shown.buttons, c.shownButtons);
    }
}

TEST(QtUserMessagesTest, ButtonsReadJapaneseAndTheSystemsLinesAreNotWrappedAgain)
{
    ShownBox shown;
    showAndAnswer(
        MessageKind::Confirmation,
        "データベースサーバーのコンピュータ名が設定されていません。\r初期設定画面を開きます。",
        MessageButtons::YesNo, QMessageBox::No, shown);
    // The captions are sorted so the check does not depend on the order in which the style lays
    // out the buttons.
    shown.captions.sort();
    EXPECT_EQ(shown.captions,
              (QStringList{QStringLiteral("いいえ(&N)"), QStringLiteral("はい(&Y)")}));
    // The label is at least as wide as its widest line, so each '\r'-separated line stays on one
    // row.
    EXPECT_GE(shown.labelMinimumWidth, shown.widestLine);
}

TEST(QtUserMessagesTest, FramedMessagesShowOneLineEachInTheFrameworksBox)
{
    QStringList lines;
    QString caption;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<TMessageBox2*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        for (int k = 0; k < 10; ++k) {
            lines << box->line(k)->text();
        }
        // Button slot 1 is No here, so showFramed must answer MessageResult::No.
        box->button(1)->click();
    });
    QtUserMessages messages;
    EXPECT_EQ(messages.showFramed(MessageKind::Confirmation, "一行目\r二行目\r三行目",
                                  MessageButtons::YesNo, {}),
              MessageResult::No);
    EXPECT_EQ(caption, QStringLiteral("確認"));
    ASSERT_EQ(lines.size(), 10);
    // Each '\r'-separated part fills its own slot in order, and the next slot is empty.
    EXPECT_EQ(lines.mid(0, 4), (QStringList{QStringLiteral("一行目"), QStringLiteral("二行目"),
                                            QStringLiteral("三行目"), QString()}));
}

TEST(FontsTest, WindowsFontsMapToAnInstalledJapaneseFontOfTheSameKind)
{
    const struct {
        const char* windowsFamily;
        int height;
        bool fixedPitch;
    } cases[] = {
        {"ＭＳ Ｐゴシック", -13, false},
        {"ＭＳ ゴシック", -12, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowsFamily);
        const QFont font = mappedFont(QString::fromUtf8(c.windowsFamily), c.height);
        const QFontInfo used(font);
        EXPECT_TRUE(used.family().startsWith(QStringLiteral("IPA"))) << used.family().toStdString();
        EXPECT_EQ(font.fixedPitch(), c.fixedPitch);
        // A negative Windows height becomes a positive pixel size, so -13 gives 13 px. A
        // fixed-pitch family stays fixed-pitch.
        EXPECT_EQ(font.pixelSize(), -c.height);
    }
}

}  // namespace
}  // namespace rendo::gui
