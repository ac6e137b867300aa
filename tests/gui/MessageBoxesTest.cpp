/*
 * Drives the framework's dialogs through Qt Test and GoogleTest, checking what they show and what
 * they answer. TMessageBox2 takes a TMessage2InfoRec that InitMessage2InfoRec resets for a kind
 * and apply() lays out. TMessageBox takes a TMessageBoxInfoRec with a style. TBSDI tests subclass
 * the dialog inside the test, call setInitOk in the constructor and read the effects only after
 * show(). Several tests change process-wide state (display font, ConnectedDataInfo, window look
 * source) and put it back before returning, so later tests start from the defaults.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "common/gui/Fonts.h"
#include "common/gui/TBSDI.h"
#include "common/gui/TMessageBox.h"
#include "common/gui/TMessageBox2.h"
#include "common/gui/WindowHelpers.h"
#include "common/gui/WindowLook.h"
#include "database/ConnectedDataInfo.h"
#include "selection/gui/OperatorWindowLook.h"
#include "support/MessageRecorder.h"

namespace rendo::gui {
namespace {

// Lists the captions of the three button slots that would be visible, in slot order. isVisibleTo
// is used because most tests never show the box, and isVisible would be false for every child of a
// hidden window.
QStringList visibleButtons(const TMessageBox2& box)
{
    QStringList captions;
    for (int k = 0; k < 3; ++k) {
        if (box.button(k)->isVisibleTo(&box)) {
            captions << box.button(k)->text();
        }
    }
    return captions;
}

// Each kind from 0 to 3 gives its own caption: kinds 0 to 2 show OK alone, and kind 3 adds Cancel.
TEST(MessageBox2Test, EachKindHasItsCaptionAndButtons)
{
    const struct {
        int kind;
        const char* caption;
        QStringList buttons;
    } cases[] = {
        {0, "警告", {QStringLiteral("OK(&O)")}},
        {1, "エラー", {QStringLiteral("OK(&O)")}},
        {2, "情報", {QStringLiteral("OK(&O)")}},
        {3, "確認", {QStringLiteral("OK(&O)"), QStringLiteral("ｷｬﾝｾﾙ(&C)")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // The record is filled with a line and an agreement mode before the reset, so the checks
        // below prove that InitMessage2InfoRec clears them rather than finding them already empty.
        TMessage2InfoRec record;
        record.Lines[0].Text = QStringLiteral("残り");
        record.AgreeMode = 2;
        InitMessage2InfoRec(c.kind, record);
        EXPECT_EQ(record.Caption, QString::fromUtf8(c.caption));
        EXPECT_TRUE(record.Lines[0].Text.isEmpty());
        EXPECT_EQ(record.AgreeMode, 0);
        TMessageBox2 box;
        // The same caption must reach the window title, so the record and the box are checked
        // separately.
        box.apply(record);
        EXPECT_EQ(box.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(visibleButtons(box), c.buttons);
    }
}

// Four flags are set, but only three slots exist. The shown set is Yes, No and Cancel in that
// order whatever the order of the OR, so Retry is the one that is dropped.
TEST(MessageBox2Test, OnlyTheFirstThreeButtonsInBitOrderAreShownAndAnswer)
{
    TMessage2InfoRec record;
    InitMessage2InfoRec(3, record);
    record.Buttons = message2::Cancel | message2::Yes | message2::Retry | message2::No;
    TMessageBox2 box;
    box.apply(record);
    EXPECT_EQ(visibleButtons(box),
              (QStringList{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)"),
                           QStringLiteral("ｷｬﾝｾﾙ(&C)")}));
    // The middle button is centred, the others 10 px beside it.
    const int centre = box.width() / 2;
    // The middle slot is centred within 1 px of half the box width.
    EXPECT_NEAR(box.button(1)->geometry().center().x(), centre, 1);
    // geometry().right() is x + width - 1, so x minus right minus 1 counts the empty pixels
    // between neighbours, which must be 10.
    EXPECT_EQ(box.button(1)->x() - box.button(0)->geometry().right() - 1, 10);
    EXPECT_EQ(box.button(2)->x() - box.button(1)->geometry().right() - 1, 10);
    // The box is shown so that the mouse click is delivered. Pressing the middle button, No here,
    // leaves 7 as the result.
    box.show();
    QTest::mouseClick(box.button(1), Qt::LeftButton);
    EXPECT_EQ(box.result(), 7);
}

// Reuses one box across eleven applies, so apply() must recompute the size each time rather than
// only grow.
TEST(MessageBox2Test, HeightFollowsTheNumberOfLines)
{
    TMessageBox2 box;
    int previous = 0;
    int oneLine = 0;
    for (int lines = 0; lines <= 10; ++lines) {
        SCOPED_TRACE(lines);
        TMessage2InfoRec record;
        InitMessage2InfoRec(2, record);
        for (int k = 0; k < lines; ++k) {
            record.Lines[static_cast<std::size_t>(k)].Text = QStringLiteral("行%1").arg(k + 1);
        }
        box.apply(record);
        // Zero lines and one line give the same height, taken from the first pass.
        if (lines <= 1) {
            oneLine = oneLine == 0 ? box.height() : oneLine;
            EXPECT_EQ(box.height(), oneLine);
        } else if (lines <= 8) {
            // Lines two to eight each add 24 px, so eight lines stand 7 × 24 = 168 px above the
            // one-line height.
            EXPECT_EQ(box.height() - previous, 24);
        } else if (lines == 9) {
            // The whole message panel of 265 px.
            EXPECT_EQ(box.height() - oneLine, 265 - 72);
        } else {
            // Ten lines fit in the same panel as nine, so the height stops growing. The width
            // never drops below 530 for any count.
            EXPECT_EQ(box.height(), previous);
        }
        previous = box.height();
        EXPECT_GE(box.width(), 530);
    }
}

// Mode 1 with a non-blank caption shows the check box and enables the first button only while it
// is ticked. A caption of spaces hides the box and lifts that rule. Mode 2 shows the box without
// gating, and mode 0 hides it.
TEST(MessageBox2Test, AgreementRules)
{
    const struct {
        const char* name;
        int mode;
        const char* caption;
        bool checked;
        bool boxShown;
        bool firstEnabled;
    } cases[] = {
        {"RequiredUnchecked", 1, "同意する", false, true, false},
        {"RequiredChecked", 1, "同意する", true, true, true},
        {"BlankCaptionSuppresses", 1, "  ", false, false, true},
        {"ShownWithoutRule", 2, "次回から表示しない", false, true, true},
        {"None", 0, "同意する", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMessage2InfoRec record;
        InitMessage2InfoRec(3, record);
        record.Lines[0].Text = QStringLiteral("内容を確認して下さい。");
        record.AgreeMode = c.mode;
        record.AgreeCaption = QString::fromUtf8(c.caption);
        record.AgreeChecked = c.checked;
        TMessageBox2 box;
        box.apply(record);
        EXPECT_EQ(box.agreeBox()->isVisibleTo(&box), c.boxShown);
        EXPECT_EQ(box.button(0)->isEnabled(), c.firstEnabled);
        // Only the gated, visible case is clicked, to prove that ticking flips the first button's
        // enabled state both ways from the starting value.
        if (c.mode == 1 && c.boxShown) {
            box.show();
            QTest::mouseClick(box.agreeBox(), Qt::LeftButton);
            EXPECT_EQ(box.button(0)->isEnabled(), !c.firstEnabled);
        }
    }
}

// Ctrl+C copies a rule of 27 dashes, the caption, another rule, and then all ten line slots each
// ended by CRLF, empty slots included.
TEST(MessageBox2Test, EscAnswersCancelAndCtrlCCopiesCaptionAndAllLines)
{
    TMessage2InfoRec record;
    InitMessage2InfoRec(1, record);
    record.Lines[0].Text = QStringLiteral("一行目");
    record.Lines[2].Text = QStringLiteral("三行目");
    TMessageBox2 box;
    box.apply(record);
    box.show();
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    const QString rule(27, QLatin1Char('-'));
    const QString expected =
        rule + "\r\nエラー\r\n" + rule + "\r\n一行目\r\n\r\n三行目\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
    QTest::keyClick(&box, Qt::Key_Escape);
    // Esc closes the box with result 2.
    EXPECT_EQ(box.result(), 2);
}

// A line with a Link is drawn underlined in pure blue with a pointing-hand cursor, and lines
// without one stay plain.
TEST(MessageBox2Test, ALinkLineIsBlueUnderlinedAndTurnsPurpleWhenOpened)
{
    TMessage2InfoRec record;
    InitMessage2InfoRec(2, record);
    record.Lines[0].Text = QStringLiteral("詳しくは次のページを参照して下さい。");
    record.Lines[1].Text = QStringLiteral("サポートページ");
    record.Lines[1].Link = QStringLiteral("file:///nonexistent/support.html");
    TMessageBox2 box;
    box.apply(record);
    QLabel* link = box.line(1);
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 0xFF));
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(box.line(0)->font().underline());
    box.show();
    QTest::mouseClick(link, Qt::LeftButton);
    // After the click the line turns purple even though the target file does not exist, so the
    // colour change follows the click rather than a successful open.
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0x80, 0, 0x80));
}

TEST(MessageBox2Test, ShownModallyItAnswersThePressedButtonAndTheCheckBox)
{
    TMessage2InfoRec record;
    InitMessage2InfoRec(3, record);
    record.Lines[0].Text = QStringLiteral("データを送信します。");
    record.AgreeMode = 2;
    record.AgreeCaption = QStringLiteral("次回から確認しない");
    // The zero-delay timer fires inside ShowMessageBox2's modal loop, where the box is the active
    // modal widget. ASSERT_NE there only leaves the lambda, and a missing box would leave the loop
    // waiting.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<TMessageBox2*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->agreeBox()->click();
        box->button(0)->click();
    });
    // Clicking the first button answers 1, and the ticked box is written back into the caller's
    // record.
    EXPECT_EQ(ShowMessageBox2(record), 1);
    EXPECT_TRUE(record.AgreeChecked);
}

// Style 1 hides OK and relabels the right button OK. Style 2 shows the check box and disables OK
// until it is ticked. Style 3 shows the check box without gating.
TEST(MessageBoxTest, StylesSetButtonsAndCheckBox)
{
    const struct {
        const char* name;
        int style;
        bool okShown;
        const char* rightCaption;
        bool checkShown;
        bool okEnabled;
    } cases[] = {
        {"OkCancel", 0, true, "キャンセル", false, true},
        {"SingleOk", 1, false, "OK", false, true},
        {"AgreementRequired", 2, true, "キャンセル", true, false},
        {"CheckBoxOnly", 3, true, "キャンセル", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMessageBoxInfoRec record;
        InitMessageBoxInfoRec(record);
        // The default TextColor 0x0000FF is drawn as pure red, so the low byte holds red.
        EXPECT_EQ(record.TextColor, 0x0000FFu);
        record.Style = c.style;
        record.Text = QStringLiteral("選択したデータを削除します。");
        record.CheckCaption = QStringLiteral("内容を確認しました");
        TMessageBox box;
        box.apply(record);
        EXPECT_EQ(box.OKBtn()->isVisibleTo(&box), c.okShown);
        EXPECT_EQ(box.CancelBtn()->text(), QString::fromUtf8(c.rightCaption));
        EXPECT_EQ(box.cboxAgree()->isVisibleTo(&box), c.checkShown);
        EXPECT_EQ(box.OKBtn()->isEnabled(), c.okEnabled);
        EXPECT_EQ(box.lblMain()->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
        box.show();
        // On show the focus lands on the right-hand button in every style.
        EXPECT_EQ(box.focusWidget(), box.CancelBtn());
        if (c.style == 2) {
            box.cboxAgree()->click();
            EXPECT_TRUE(box.OKBtn()->isEnabled());
        }
        QTest::mouseClick(box.CancelBtn(), Qt::LeftButton);
        // The right-hand button answers 1 when it is the lone OK of style 1, and 2 otherwise.
        EXPECT_EQ(box.result(), c.style == 1 ? 1 : 2);
    }
}

// Applying twice to one box checks that the details memo and the height follow the record each
// time.
TEST(MessageBoxTest, WithoutDetailsTheMemoGoesAndTheBoxShrinks)
{
    TMessageBoxInfoRec record;
    InitMessageBoxInfoRec(record);
    record.Text = QStringLiteral("本文");
    TMessageBox box;
    box.apply(record);
    const int shortHeight = box.height();
    EXPECT_FALSE(box.MessageArea()->isVisibleTo(&box));
    record.Details << QStringLiteral("0001 株式会社サンプル") << QStringLiteral("0002 見本商事");
    box.apply(record);
    EXPECT_TRUE(box.MessageArea()->isVisibleTo(&box));
    EXPECT_GT(box.height(), shortHeight);
    // Detail entries are joined with '\n' in the memo.
    EXPECT_EQ(box.MessageArea()->toPlainText(),
              QStringLiteral("0001 株式会社サンプル\n0002 見本商事"));
}

// Frames that overflow the 1024 × 738 area are pulled back so that they end at its edge. For
// example, 900 + 300 > 1024 gives x = 1024 − 300 = 724, and 700 + 200 > 738 gives y = 738 − 200 =
// 538. A frame larger than the area is pinned to its top-left corner.
TEST(WindowPlacementTest, AWindowIsKeptInsideTheWorkArea)
{
    const QRect area(0, 0, 1024, 738);
    const struct {
        const char* name;
        QRect frame;
        QPoint placed;
    } cases[] = {
        {"Inside", {100, 100, 300, 200}, {100, 100}},
        {"LeftAndAbove", {-50, -20, 300, 200}, {0, 0}},
        {"RightAndBelow", {900, 700, 300, 200}, {724, 538}},
        {"LargerThanTheArea", {-10, 10, 1200, 800}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keptInside(c.frame, area).topLeft(), c.placed);
    }
}

TEST(BaseDialogTest, HintsEscAndFailedInitialisation)
{
    const struct {
        const char* hint;
        const char* shown;
    } hints[] = {{"短い|長い説明", "長い説明"}, {"説明だけ", "説明だけ"}, {"", ""}};
    for (const auto& h : hints) {
        // hintText keeps the part after '|' when there is one, and otherwise returns the whole
        // text, empty included.
        EXPECT_EQ(hintText(QString::fromUtf8(h.hint)), QString::fromUtf8(h.shown));
    }

    class Dialog : public TBSDI {
    public:
        explicit Dialog(bool ok)
        {
            setWindowTitle(QStringLiteral("データ選択"));
            setInitOk(ok);
        }
    };
    test::MessageRecorder messages;
    // A dialog whose initialisation failed shows exactly one message, built from its title, and
    // stays hidden after show().
    Dialog failed(false);
    failed.show();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              "データ選択画面の初期化に失敗しました。\r処理を終了します。");
    EXPECT_FALSE(failed.isVisible());

    Dialog dialog(true);
    dialog.show();
    EXPECT_TRUE(dialog.isVisible());
    // Esc closes the dialog on key release, not on press, and records the released key.
    QTest::keyPress(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyRelease(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.lastKeyReleased(), Qt::Key_Escape);
}

// Hand-placed geometry and the fixed size scale by the ratio of the display font to the base font,
// using integer percent. For example, 12 pt gives 120%, so the edit becomes (12, 24, 120, 36) and
// the dialog 240 × 120.
TEST(BaseDialogTest, TheOperatorsFontScalesHandPlacedControls)
{
    const struct {
        const char* name;
        int points;
        int percent;
    } cases[] = {{"SameSize", 10, 100}, {"Larger", 12, 120}, {"Smaller", 8, 80}};
    class Dialog : public TBSDI {
    public:
        Dialog()
        {
            edit = new QLineEdit(this);
            edit->setGeometry(10, 20, 100, 30);
            setFixedSize(200, 100);
            setInitOk(true);
        }
        QLineEdit* edit;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFont font = baseFont();
        font.setPointSize(c.points);
        setDisplayFont(font);
        EXPECT_EQ(fontScalePercent(baseFont(), font), c.percent);
        Dialog dialog;
        dialog.show();
        EXPECT_EQ(dialog.edit->geometry(), QRect(10 * c.percent / 100, 20 * c.percent / 100,
                                                 100 * c.percent / 100, 30 * c.percent / 100));
        EXPECT_EQ(dialog.size(), QSize(2 * c.percent, c.percent));
        EXPECT_EQ(dialog.font().pointSize(), c.points);
        dialog.close();
    }
    // The display font is process-wide, so it is reset for the tests that follow.
    setDisplayFont(baseFont());
}

TEST(BaseDialogTest, MedicalCorporationsCallTheirBranchesFacilities)
{
    const struct {
        const char* text;
        const char* worded;
    } cases[] = {
        {"本・支店別に集計", "施設別に集計"},
        {"支店コード", "施設コード"},
        {"部門", "部門"},
    };
    // medicalWording turns 本・支店 and 支店 into 施設 and leaves other text alone.
    for (const auto& c : cases) {
        EXPECT_EQ(medicalWording(QString::fromUtf8(c.text)), QString::fromUtf8(c.worded));
    }

    class Dialog : public TBSDI {
    public:
        Dialog()
        {
            label = new QLabel(QStringLiteral("本・支店"), this);
            setInitOk(true);
        }
        QLabel* label;
    };
    // ConnectedDataInfo() returns shared, writable state. The flag is cleared straight after
    // show(), and the medical label keeps 施設, so the rewording is fixed by then.
    ConnectedDataInfo().IsMedicalCorp = true;
    Dialog medical;
    medical.show();
    ConnectedDataInfo().IsMedicalCorp = false;
    EXPECT_EQ(medical.label->text(), QStringLiteral("施設"));
    Dialog company;
    company.show();
    EXPECT_EQ(company.label->text(), QStringLiteral("本・支店"));
}

TEST(BaseDialogTest, TheFocusedControlsHintShowsInTheHintMemo)
{
    class Dialog : public TBSDI {
    public:
        Dialog()
        {
            first = new QLineEdit(this);
            first->setToolTip(QStringLiteral("コード|コードを入力します。"));
            second = new QLineEdit(this);
            second->setGeometry(0, 30, 100, 22);
            second->setToolTip(QStringLiteral("名称を入力します。"));
            memo = new QPlainTextEdit(this);
            memo->setGeometry(0, 60, 200, 40);
            memo->setFocusPolicy(Qt::NoFocus);
            setHintArea(memo);
            setInitOk(true);
        }
        QLineEdit* first;
        QLineEdit* second;
        QPlainTextEdit* memo;
    };
    Dialog dialog;
    dialog.show();
    // Focus changes only reach an active window, so the test waits for activation before moving
    // focus.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.second->setFocus();
    // The memo shows the focused control's hint: the whole tooltip when it has no '|', and the
    // part after it when it does.
    EXPECT_EQ(dialog.memo->toPlainText(), QStringLiteral("名称を入力します。"));
    dialog.first->setFocus();
    EXPECT_EQ(dialog.memo->toPlainText(), QStringLiteral("コードを入力します。"));
}

TEST(BaseDialogTest, PlacedOverTheMainFormOrTheScreenInsideTheWorkArea)
{
    class Dialog : public TBSDI {
    public:
        explicit Dialog(QWidget* parent) : TBSDI(parent)
        {
            setFixedSize(300, 200);
            setInitOk(true);
        }
    };
    QWidget main;
    main.setGeometry(100, 80, 500, 400);
    main.show();
    Dialog dialog(&main);
    // PlaceDialog(2) centres the frame over the parent's frame on both axes.
    dialog.PlaceDialog(2);
    const QRect frame = dialog.frameGeometry();
    const QRect mainFrame = main.frameGeometry();
    EXPECT_EQ(frame.left(), mainFrame.left() + (mainFrame.width() - frame.width()) / 2);
    EXPECT_EQ(frame.top(), mainFrame.top() + (mainFrame.height() - frame.height()) / 2);

    dialog.PlaceDialog(0);
    // PlaceDialog(0) centres horizontally on the dialog's work area, within 1 px.
    EXPECT_LE(std::abs(dialog.frameGeometry().center().x() - workArea(&dialog).center().x()), 1);

    // A main form at the screen's edge would push the dialog off it.
    main.move(workArea(&main).right() - 100, 0);
    // With the parent near the right edge, centring would push the dialog out, so the frame is
    // kept within the work area's right and top.
    dialog.PlaceDialog(2);
    EXPECT_LE(dialog.frameGeometry().right(), workArea(&dialog).right());
    EXPECT_GE(dialog.frameGeometry().top(), workArea(&dialog).top());
}

TEST(BaseDialogTest, GridColoursDifferBetweenNormalAndReadOnly)
{
    QTableView normal;
    QTableView readOnly;
    // Mode 1 gives a white base, and mode 0 gives a different one.
    TBSDI::ApplyGridColors(&normal, 1);
    TBSDI::ApplyGridColors(&readOnly, 0);
    EXPECT_EQ(normal.palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_NE(readOnly.palette().color(QPalette::Base), normal.palette().color(QPalette::Base));
}

TEST(BaseDialogTest, TheLookComesFromTheSourceTheProgramHandsIn)
{
    WindowLook look;
    look.colours.emplace("ClientColor", 0x0000FFu);
    look.fontName = QStringLiteral("IPAGothic");
    look.fontSize = 14;
    look.medicalCorp = true;
    // The installed callable replaces the source of colours, font and medical flag. ClientColor
    // 0x0000FF shows as red in the grid, the same byte order as TMessageBox's text colour.
    setWindowLookSource([look] { return look; });

    QTableView grid;
    TBSDI::ApplyGridColors(&grid, 1);
    EXPECT_EQ(grid.palette().color(QPalette::Base), QColor(Qt::red));
    applyOperatorFont();
    EXPECT_EQ(displayFont().pointSize(), 14);
    class Dialog : public TBSDI {
    public:
        Dialog()
        {
            label = new QLabel(QStringLiteral("支店"), this);
            setInitOk(true);
        }
        QLabel* label;
    };
    Dialog dialog;
    dialog.show();
    // The label is reworded because the look's medicalCorp is set, without ConnectedDataInfo being
    // touched.
    EXPECT_EQ(dialog.label->text(), QStringLiteral("施設"));

    // An empty source falls back to a look whose medicalCorp is false. The operator look and the
    // base font are then reinstalled for the later tests.
    setWindowLookSource({});
    EXPECT_FALSE(currentWindowLook().medicalCorp);
    installOperatorWindowLook();
    setDisplayFont(baseFont());
}

}  // namespace
}  // namespace rendo::gui
