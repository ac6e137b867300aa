/*
 * Drives the data detail box offscreen with keys, clicks and input-method events, and checks what
 * it shows and what it hands back. A GivenStatus object is the box's data source: it returns a
 * fixed status record and records every folder read and every status set, so the tests can check
 * the box's writes. The first fixture fills the profile and application state and builds a fresh
 * box for each test through open(). The second fixture points the system folders at a temporary
 * sample site, so F7 rebuilds real data. Answers to messages are queued on the base fixture's
 * messages object before the action that asks.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "common/gui/TxAnimeProgressDialog.h"
#include "database/TDM.h"
#include "selection/gui/TDataSyosaiInfoBox.h"
#include "support/ModuleTestSupport.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo::gui {
namespace {

// A folder's status as the data information would read it.
class GivenStatus final : public DetailDataSource {
public:
    // The status is kept and handed out on every read; read decides what readStatus reports, so a
    // test can make the read fail.
    GivenStatus(const TDataInfomationRec& status, bool read) : m_status(status), m_read(read) {}
    // Notes the folder asked for and fills the caller's record with the given status even when
    // m_read is false, then returns m_read.
    bool readStatus(const std::string& folder, TDataInfomationRec& status) override
    {
        folderRead = folder;
        status = m_status;
        return m_read;
    }
    // Only the two status codes the tests use get a label. Any other code gives the dash, which
    // the first test expects for a record whose Status is left unset.
    std::string statusName(std::int32_t status) override
    {
        return status == DataStatusInUse    ? "使用中"
               : status == DataStatusLocked ? "データロック中"
                                            : "－";
    }
    // Nothing is written: each call is kept in call order, and the F7 test checks that exactly one
    // entry with status 1 arrives.
    void setStatus(const std::string& folder, std::int32_t status) override
    {
        statusSet.emplace_back(folder, status);
    }
    // The last folder passed to readStatus; it stays empty until the box reads.
    std::string folderRead;
    // Every setStatus call as a folder/status pair, oldest first.
    std::vector<std::pair<std::string, std::int32_t>> statusSet;

private:
    TDataInfomationRec m_status;
    bool m_read;
};

// A complete corporate data set that the tests copy and vary. The first test expects its numbers
// to come back formatted: Nendo 21 as "21期", BumonCnt 4 as "全科目に4部門設定", SitenCnt 3 as "3支店設定" and
// Siwake 5120 as "5120件".
TDataInfomationRec companyStatus()
{
    TDataInfomationRec status;
    status.Code = "0001";
    status.DataKbn = 1;
    status.CodeKbn = 1;
    status.Shougou = "株式会社ノルデン商事";
    status.Kana = "ﾉﾙﾃﾞﾝｼｮｳｼﾞ";
    status.Nendo = 21;
    status.Kishu = "2025/04/01";
    status.Kimatu = "2026/03/31";
    status.Tanto = 10;
    status.Bumon = 2;
    status.BumonCnt = 4;
    status.Siten = 1;
    status.SitenCnt = 3;
    status.Siwake = 5120;
    return status;
}

// The detail box driven with keys and clicks, offscreen.
class DataSyosaiInfoBoxTest : public test::ModuleTest {
protected:
    // The base SetUp runs first. AppTitle is set because the folder caption is built from it: a
    // dataPath under DataRoot shows as "[<AppTitle>のデータ]/0001". OperatorCode matches the OpCode
    // the clear-state test gives its record.
    void SetUp() override
    {
        test::ModuleTest::SetUp();
        FillDefaultProfile(ApplicationProfile());
        ApplicationProfile().AppTitle = "ノルデン財務";
        TSystemDef& state = ApplicationState();
        state.DataRoot = "/opt/nordentest/Data";
        state.GroupId = 10000;
        state.OperatorCode = 100000010;
    }
    // The box was built on DM() and owns its data source, so it is destroyed before the base
    // fixture tears down.
    void TearDown() override
    {
        m_box.reset();
        test::ModuleTest::TearDown();
    }

    // Replaces any earlier box, which the screenshot test relies on. prepare must come before show
    // so the widgets are filled when they appear. processEvents lets show and focus settle before
    // the tests assert on focus and visibility. Passing read = false makes readStatus report
    // failure.
    void open(const TDataInfomationRec& status, const DetailBoxInput& input, bool read = true)
    {
        m_box =
            std::make_unique<TDataSyosaiInfoBox>(DM(), std::make_unique<GivenStatus>(status, read));
        m_box->prepare(input);
        m_box->show();
        QApplication::processEvents();
    }
    // dataPath is upper case while DataRoot is lower case, yet the first test expects the root
    // replaced in the caption, so the comparison ignores case. With an empty entText the name
    // field is offered the company name.
    static DetailBoxInput inputFor(const std::string& entText = {})
    {
        DetailBoxInput input;
        input.dataPath = "/OPT/NORDENTEST/DATA/0001";
        input.entText = entText;
        return input;
    }
    QString value(const char* caption) const
    {
        QLabel* label = m_box->valueOf(QString::fromUtf8(caption));
        return label != nullptr ? label->text() : QStringLiteral("<none>");
    }

    // One box per test; open() replaces it and TearDown resets it.
    std::unique_ptr<TDataSyosaiInfoBox> m_box;
};

TEST_F(DataSyosaiInfoBoxTest, ShowsTheDataSetAndOffersTheName)
{
    open(companyStatus(), inputFor());
    EXPECT_EQ(m_box->windowTitle(), QStringLiteral("データの詳細情報"));
    EXPECT_EQ(value("データの状態:"), QStringLiteral("－"));
    EXPECT_EQ(value("データフォルダ:"), QStringLiteral("[ノルデン財務のデータ]/0001"));
    EXPECT_EQ(value("コード:"), QStringLiteral("0001"));
    EXPECT_EQ(value("データ区分:"), QStringLiteral("法人"));
    EXPECT_EQ(value("会社名:"), QStringLiteral("株式会社ノルデン商事"));
    EXPECT_EQ(value("会計年度:"), QStringLiteral("21期"));
    EXPECT_EQ(value("部門管理:"), QStringLiteral("全科目に4部門設定"));
    EXPECT_EQ(value("本支店管理:"), QStringLiteral("3支店設定"));
    EXPECT_EQ(value("仕訳件数:"), QStringLiteral("5120件"));
    EXPECT_EQ(m_box->txtListName()->text(), QStringLiteral("株式会社ノルデン商事"));
    EXPECT_FALSE(m_box->txtListName()->isReadOnly());
    EXPECT_EQ(QApplication::focusWidget(), m_box->txtListName());
    EXPECT_TRUE(m_box->OKBtn()->isVisible());
    EXPECT_FALSE(m_box->cboxClearState()->isVisible());
    EXPECT_FALSE(m_box->allDataNotice()->isVisible());
    EXPECT_TRUE(m_box->cboxUpdateLock()->isEnabled());
    // F1 to F6 carry no command in this box; only F7 is labelled and enabled.
    for (int number = 1; number <= 6; ++number) {
        EXPECT_FALSE(m_box->commandButton(number)->isEnabled()) << number;
    }
    EXPECT_EQ(m_box->commandButton(7)->text(), QStringLiteral("F7:再構築"));
    EXPECT_TRUE(m_box->commandButton(7)->isEnabled());
}

TEST_F(DataSyosaiInfoBoxTest, ANameKeptOnTheServerIsReadOnlyAndCancelHasTheFocus)
{
    // A name kept on the server is read-only, frameless and out of the tab chain. The update lock
    // then shows the given value 1 but cannot be changed. OK is hidden, so Cancel takes the focus,
    // and F7 loses its label.
    DetailBoxInput input = inputFor("預り分");
    input.keptOnServer = true;
    input.updateLock = 1;
    open(companyStatus(), input);
    QLineEdit* name = m_box->txtListName();
    EXPECT_EQ(name->text(), QStringLiteral("預り分"));
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_FALSE(name->hasFrame());
    // Only the tab-focus bit is checked, so click focus may remain.
    EXPECT_FALSE(name->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(
        name->toolTip().startsWith(QStringLiteral("ﾃﾞｰﾀ選択画面におけるﾃﾞｰﾀの表示名です。|")));
    EXPECT_FALSE(m_box->cboxUpdateLock()->isEnabled());
    EXPECT_TRUE(m_box->cboxUpdateLock()->isChecked());
    EXPECT_FALSE(m_box->OKBtn()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), m_box->CancelBtn());
    EXPECT_EQ(m_box->commandButton(7)->text(), QStringLiteral("F7:"));
}

TEST_F(DataSyosaiInfoBoxTest, OkHandsBackTheNameAndTheUpdateLock)
{
    open(companyStatus(), inputFor());
    m_box->txtListName()->setText(QStringLiteral("ノルデン（本社）"));
    // Clicks at a point near the check box's left instead of its centre, so the click toggles it
    // and the result reports updateLock 1 instead of 0.
    QTest::mouseClick(m_box->cboxUpdateLock(), Qt::LeftButton, {}, QPoint(8, 12));
    QTest::mouseClick(m_box->OKBtn(), Qt::LeftButton);
    // An accepted OK hides the box; the outcome is read from detailResult afterwards.
    EXPECT_FALSE(m_box->isVisible());
    const DetailBoxResult& result = m_box->detailResult();
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.name, "ノルデン（本社）");
    EXPECT_EQ(result.updateLock, 1);
    EXPECT_FALSE(result.clearState);
    EXPECT_FALSE(result.rebuilt);
}

// The name goes into databases and a file that keep CP932.
TEST_F(DataSyosaiInfoBoxTest, ANameCp932CannotHoldIsRefusedAndTheBoxStays)
{
    open(companyStatus(), inputFor());
    // Two characters here are outside CP932, but the message names only the emoji, the first of
    // them. So the box reports the first character it cannot encode and stays open.
    m_box->txtListName()->setText(QStringLiteral("日本語😀한글"));
    QTest::mouseClick(m_box->OKBtn(), Qt::LeftButton);
    // Exactly one message: the refusal ends the OK without any further question.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              "データリスト名に使用できない文字「😀」が含まれています。\r入力し直して下さい。");
    EXPECT_TRUE(m_box->isVisible());
    EXPECT_FALSE(m_box->detailResult().accepted);
}

TEST_F(DataSyosaiInfoBoxTest, AnEmptyNameOffersTheCompanyNameAndKeepsTheBoxOpen)
{
    open(companyStatus(), inputFor());
    // A full-width space followed by an ASCII space counts as empty, so OK asks whether to use the
    // company name.
    m_box->txtListName()->setText(QStringLiteral("　 "));
    // The answer is queued before the click that asks. Cancel leaves the text and the box as they
    // are.
    messages.answer(MessageResult::Cancel);
    QTest::mouseClick(m_box->OKBtn(), Qt::LeftButton);
    EXPECT_TRUE(m_box->isVisible());
    EXPECT_EQ(m_box->txtListName()->text(), QStringLiteral("　 "));

    messages.answer(MessageResult::Ok);
    QTest::mouseClick(m_box->OKBtn(), Qt::LeftButton);
    // The first message was the cancelled question. The second, answered Ok, fills in the company
    // name but keeps the box open for the user to confirm.
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[1].text,
              "データリスト名が入力されていません。会社名を設定しますか？");
    EXPECT_EQ(messages.shown()[1].buttons, MessageButtons::OkCancel);
    EXPECT_TRUE(m_box->isVisible());
    EXPECT_EQ(m_box->txtListName()->text(), QStringLiteral("株式会社ノルデン商事"));
    EXPECT_FALSE(m_box->detailResult().accepted);

    // With a name now present, this OK accepts it and hands it back.
    QTest::mouseClick(m_box->OKBtn(), Qt::LeftButton);
    EXPECT_EQ(m_box->detailResult().name, "株式会社ノルデン商事");
}

TEST_F(DataSyosaiInfoBoxTest, TheOwnStaleStateCanBeCleared)
{
    TDataInfomationRec status = companyStatus();
    // In use, with the same operator code as ApplicationState, the state counts as the user's own.
    // Only then is the clear-state box shown, and it starts unchecked.
    status.Status = DataStatusInUse;
    status.OpCode = 100000010;
    open(status, inputFor());
    EXPECT_EQ(value("データの状態:"), QStringLiteral("使用中"));
    ASSERT_TRUE(m_box->cboxClearState()->isVisible());
    EXPECT_FALSE(m_box->cboxClearState()->isChecked());
    QTest::mouseClick(m_box->cboxClearState(), Qt::LeftButton, {}, QPoint(8, 12));
    QTest::mouseClick(m_box->OKBtn(), Qt::LeftButton);
    EXPECT_TRUE(m_box->detailResult().clearState);
}

TEST_F(DataSyosaiInfoBoxTest, ComposingTheNameWithdrawsTheRebuild)
{
    open(companyStatus(), inputFor());
    // A preedit string with no commit and no attributes: while it is composing, F7 loses its label
    // and is disabled.
    QInputMethodEvent composing(QStringLiteral("ほんしゃ"), {});
    QApplication::sendEvent(m_box->txtListName(), &composing);
    EXPECT_EQ(m_box->commandButton(7)->text(), QStringLiteral("F7:"));
    EXPECT_FALSE(m_box->commandButton(7)->isEnabled());
    // An event with only a commit string and an empty preedit ends the composition, and F7 comes
    // back.
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("本社"));
    QApplication::sendEvent(m_box->txtListName(), &committed);
    EXPECT_EQ(m_box->commandButton(7)->text(), QStringLiteral("F7:再構築"));
    EXPECT_TRUE(m_box->commandButton(7)->isEnabled());
}

TEST_F(DataSyosaiInfoBoxTest, FunctionKeysAreSwallowedAndEscCancels)
{
    open(companyStatus(), inputFor());
    // Each of these function keys is taken by the box: it stays open and the name is not changed
    // by them.
    for (Qt::Key key : {Qt::Key_F1, Qt::Key_F5, Qt::Key_F8, Qt::Key_F12}) {
        QTest::keyClick(m_box->txtListName(), key);
        EXPECT_TRUE(m_box->isVisible()) << key;
    }
    EXPECT_EQ(m_box->txtListName()->text(), QStringLiteral("株式会社ノルデン商事"));
    QTest::keyClick(m_box->txtListName(), Qt::Key_Escape);
    EXPECT_FALSE(m_box->isVisible());
    // Esc ends with result code 2, not QDialog::Rejected (0), and leaves the result unaccepted.
    EXPECT_EQ(m_box->result(), 2);
    EXPECT_FALSE(m_box->detailResult().accepted);
}

TEST_F(DataSyosaiInfoBoxTest, Screenshots)
{
    // The box is always grabbed, so a failed grab fails the test; files are written only when this
    // variable names a folder.
    const QString folder = qEnvironmentVariable("RENDO_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
    }
    // An ASSERT inside the lambda returns only from the lambda, so a null grab fails the test but
    // the second screenshot is still taken.
    const auto save = [&](const char* name) {
        const QPixmap picture = m_box->grab();
        ASSERT_FALSE(picture.isNull()) << name;
        if (!folder.isEmpty()) {
            EXPECT_TRUE(picture.save(folder + QLatin1Char('/') + QString::fromUtf8(name)));
        }
    };
    TDataInfomationRec status = companyStatus();
    status.Status = DataStatusInUse;
    status.OpCode = 100000010;
    open(status, inputFor());
    save("detail-box.png");

    // Set before the second open so that its prepare sees it.
    ApplicationState().AllDataPermitted = 1;
    status.Status = DataStatusLocked;
    DetailBoxInput input = inputFor("預り分");
    input.keptOnServer = true;
    input.updateLock = 1;
    // Opening again replaces the first box, so each grab shows one state.
    open(status, input);
    save("detail-box-read-only.png");
}

}  // namespace
}  // namespace rendo::gui

namespace rendo::gui {
namespace {

// F7 on a data set of a stand-alone sample installation.
class DataSyosaiInfoBoxRebuildTest : public test::ModuleTest {
protected:
    void SetUp() override
    {
        test::ModuleTest::SetUp();
        // The sample site lives under the fixture's temporary folder; the rebuild works on its
        // data folder and files.
        m_site = std::make_unique<test::SampleSite>(m_folder.path() / "site", 1, 2);
        FillDefaultProfile(ApplicationProfile());
        TSystemDef& state = ApplicationState();
        // The system and work folders point into the site, so the rebuild finds the site's
        // databases.
        state.SystemDir = m_site->layout().systemDir;
        state.WorkDir = m_site->layout().workDir;
        state.GroupId = 10000;
        state.OperatorCode = 100000010;
    }

    // Declared before m_site, so the site is destroyed before the folder that holds it.
    rendo::test::TemporaryFolder m_folder;
    std::unique_ptr<test::SampleSite> m_site;
};

TEST_F(DataSyosaiInfoBoxRebuildTest, F7RebuildsAndTellsTheCaller)
{
    TDataInfomationRec status = companyStatus();
    auto source = std::make_unique<GivenStatus>(status, true);
    // The raw pointer is taken before ownership moves into the box. It stays valid as long as the
    // box lives, so the writes can be checked after F7.
    GivenStatus* given = source.get();
    TDataSyosaiInfoBox box(DM(), std::move(source));
    DetailBoxInput input;
    input.dataPath = m_site->layout().dataFolder(1);
    box.prepare(input);
    box.show();
    box.txtListName()->setText(QStringLiteral("編集中の名前"));

    // Answers the rebuild's confirmation. That makes two messages: the question and the success
    // notice checked below.
    messages.answer(MessageResult::Ok);
    QTest::keyClick(box.txtListName(), Qt::Key_F7);
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[1].text, "データの再構築は適正に行われました。");
    ASSERT_EQ(given->statusSet.size(), 1u);
    EXPECT_EQ(given->statusSet[0].second, 1);
    EXPECT_TRUE(box.isVisible());
    // The rebuild neither closes the box nor resets the name being edited.
    EXPECT_EQ(box.txtListName()->text(), QStringLiteral("編集中の名前"));

    QTest::mouseClick(box.CancelBtn(), Qt::LeftButton);
    EXPECT_FALSE(box.detailResult().accepted);
    // Cancel after a rebuild still reports rebuilt, so the caller knows the data changed even
    // though nothing was accepted.
    EXPECT_TRUE(box.detailResult().rebuilt);
}

// Opened by the data selection, the box runs its own modal loop: the rebuild
// under the busy dialog leaves it open for the user, who closes it.
TEST_F(DataSyosaiInfoBoxRebuildTest, ARebuildLeavesTheOpenBoxOpen)
{
    TDataSyosaiInfoBox box(DM(), std::make_unique<GivenStatus>(companyStatus(), true));
    DetailBoxInput input;
    input.dataPath = m_site->layout().dataFolder(1);
    bool returned = false;
    bool openAfterRebuild = false;
    bool busyShown = false;
    // Acts once the box runs its loop; should it never, the box is closed.
    QTimer open;
    // The timer polls every 10 ms. After 500 polls, about five seconds, it closes the box with
    // done(2), so execute returns and the expectations fail instead of the test hanging.
    int rounds = 0;
    QObject::connect(&open, &QTimer::timeout, [&] {
        // The box becomes the active modal widget only once execute has entered its loop; until
        // then the poll waits.
        if (QApplication::activeModalWidget() != &box && ++rounds < 500) {
            return;
        }
        open.stop();
        if (rounds >= 500) {
            box.done(2);
            return;
        }
        messages.answer(MessageResult::Ok);
        // Queued before F7, so it fires inside any nested event loop the rebuild runs. It sees the
        // busy dialog only if that dialog is modal while the rebuild works.
        QTimer::singleShot(0, [&] {
            busyShown =
                qobject_cast<TxAnimeProgressDialog*>(QApplication::activeModalWidget()) != nullptr;
        });
        QTest::keyClick(box.txtListName(), Qt::Key_F7);
        // Queued after F7 returns. If execute has not returned by then, the box must still be
        // visible; Cancel then ends the loop.
        QTimer::singleShot(0, [&] {
            openAfterRebuild = !returned && box.isVisible();
            if (!returned) {
                QTest::mouseClick(box.CancelBtn(), Qt::LeftButton);
            }
        });
    });
    open.start(10);
    // Blocks in the box's own modal loop until the timer's Cancel or done(2) ends it.
    const DetailBoxResult result = box.execute(input);
    // Set only after the loop ends, so a single-shot that runs after this sees the box already
    // returned.
    returned = true;
    EXPECT_TRUE(busyShown);
    EXPECT_TRUE(openAfterRebuild);
    EXPECT_TRUE(result.rebuilt);
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[1].text, "データの再構築は適正に行われました。");
}

}  // namespace
}  // namespace rendo::gui
