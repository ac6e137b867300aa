/*
 * Renders the selection's logon, server settings, message boxes and shared-transfer dialogs into
 * pixmaps, and saves each one as a PNG when a screenshot folder is named. SetUp resets the global
 * application state, points its ini file into a temporary folder and writes a small ini there.
 * TearDown frees the data module and resets the state again, so no test carries settings into the
 * next. Modeless widgets are shown and grabbed directly through save. Modal boxes go through
 * saveModal, which queues a zero-delay timer before the blocking call so that the grab and the
 * close run inside the box's own event loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <string>
#include <tuple>

#include "common/ApplicationState.h"
#include "common/gui/QtUserMessages.h"
#include "common/gui/TMessageBox.h"
#include "common/gui/TMessageBox2.h"
#include "common/gui/TxAnimeProgressDialog.h"
#include "database/TDM.h"
#include "selection/gui/TAppIniCreateBox.h"
#include "selection/gui/TLogonBox.h"
#include "session/Session.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo::gui {
namespace {

// Renders the logon, the server settings and the message boxes to PNG files
// in $RENDO_SCREENSHOT_DIR (when set), so that their look can be checked by
// eye; without it they are rendered and dropped.
class SelectionScreenshotsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An unset or empty variable leaves m_folder empty, which save reads as "grab but write
        // nothing".
        m_folder = qEnvironmentVariable("RENDO_SCREENSHOT_DIR");
        if (!m_folder.isEmpty()) {
            // mkpath creates any missing parents and also succeeds when the folder already exists,
            // so a folder reused between runs is accepted.
            QDir().mkpath(m_folder);
        }
        // ApplicationState hands out the shared state by reference, and assigning a default
        // TSystemDef drops whatever an earlier test left in it before the fields below are set.
        TSystemDef& state = ApplicationState();
        state = TSystemDef{};
        // The ini lives in the per-test temporary folder, so the boxes read the content written
        // below and not a file on the machine.
        state.AppIniFile = (m_work.path() / "ndzaimu.ini").string();
        state.AppDisplayName = "ソルテ連動コンポーネント";
        // Written during SetUp, before any box is built, so each test's boxes start from the same
        // ini content with CR LF line ends.
        test::writeFile(state.AppIniFile,
                        "[APPLICATION]\r\nCONNECT=0\r\n[SERVER]\r\nHOSTNAME=dataserver\r\n"
                        "SYSDIR=/srv/rididodorir/data\r\n");
    }
    void TearDown() override
    {
        // The data module that DM() hands the tests is released first, and the state is then reset
        // to defaults for the next test.
        freeDM();
        ApplicationState() = TSystemDef{};
    }

    void save(QWidget* widget, const char* name)
    {
        const QPixmap picture = widget->grab();
        // An ASSERT in a void helper returns only from save, so the test continues to its next
        // shot and reports the failing name.
        ASSERT_FALSE(picture.isNull()) << name;
        if (!m_folder.isEmpty()) {
            // The path joins the folder, a slash, the name and ".png"; for example, "logon-client"
            // becomes <folder>/logon-client.png.
            EXPECT_TRUE(picture.save(m_folder + QLatin1Char('/') + QString::fromUtf8(name) +
                                     QStringLiteral(".png")));
        }
    }

    // Grabs the modal box that show opens, then closes it.
    void saveModal(const char* name, const std::function<void()>& show)
    {
        // The timer fires only after show() has entered the modal box's event loop, so
        // activeModalWidget is that box by then; queuing it after show() would be too late,
        // because show() blocks.
        QTimer::singleShot(0, [this, name] {
            QWidget* box = QApplication::activeModalWidget();
            // When no modal box is up, the failure leaves only this lambda and closes nothing.
            ASSERT_NE(box, nullptr) << name;
            save(box, name);
            // QMessageBox is tried first because it is itself a QDialog; done(Ok) ends its loop so
            // that show() returns.
            if (auto* message = qobject_cast<QMessageBox*>(box)) {
                message->done(QMessageBox::Ok);
            } else if (auto* dialog = qobject_cast<QDialog*>(box)) {
                // Any other dialog is ended with result 1; a modal widget that is no QDialog stays
                // open.
                dialog->done(1);
            }
        });
        show();
    }

    // Screenshot folder, or empty when nothing is to be written.
    QString m_folder;
    // Per-fixture temporary folder that holds the ini written in SetUp.
    test::TemporaryFolder m_work;
};

TEST_F(SelectionScreenshotsTest, LogonAndServerSettings)
{
    // The session is built over the data module but never logged on here; the logon box only needs
    // it to exist.
    Session session(DM());
    TLogonBox logon(session);
    // The widget is shown before the grab so that its layout has been applied.
    logon.show();
    save(&logon, "logon-standalone");
    // The second picture is taken after btnCS is clicked, under the name logon-client.
    logon.btnCS()->click();
    save(&logon, "logon-client");
    // Set before the settings box is constructed, so the box is built while the state says Client.
    ApplicationState().ServerMode = ServerModeKind::Client;
    TAppIniCreateBox settings;
    settings.show();
    save(&settings, "server-settings");
}

TEST_F(SelectionScreenshotsTest, MessageBoxes)
{
    TMessage2InfoRec record;
    // Resets the record before its lines and agreement fields are filled.
    InitMessage2InfoRec(2, record);
    const char* lines[] = {
        "ログイン処理に失敗しました。以下の理由が考えられます。",
        "１）サーバー上でFireBirdサービスが起動しているか確認して下さい。",
        "２）ログイン画面の[サーバー設定]"
        "ボタンを押して正しい情報が設定されているか確認して下さい。",
        "３）Windowsファイヤーウォール(市販のセキュリティソフト含む)が有効の場合は、"
        "このアプリケーションがサーバーと通信できる状態か確認して下さい。",
    };
    // The four texts fill Lines[0] to Lines[3], and Lines[4] keeps what the init call put there.
    for (std::size_t k = 0; k < std::size(lines); ++k) {
        record.Lines[k].Text = QString::fromUtf8(lines[k]);
    }
    record.Lines[5].Text = QStringLiteral("サポート情報を開く");
    record.Lines[5].Link = QStringLiteral("https://example.com/support");
    record.Lines[6].Text = QStringLiteral("赤い行の注意書き");
    record.Lines[6].Color = 0x0000FF;
    record.AgreeMode = 1;
    record.AgreeCaption = QStringLiteral("内容を確認しました");
    // The record is captured by reference; this is valid because saveModal runs show() to
    // completion before returning.
    saveModal("message-box2", [&] { ShowMessageBox2(record); });

    // A second box kind, filled from its own init call, with two detail lines and a check caption.
    TMessageBoxInfoRec info;
    InitMessageBoxInfoRec(info);
    info.Style = 2;
    info.Caption = QStringLiteral("データの削除");
    info.Text = QStringLiteral("次のデータを削除します。\r削除したデータは元に戻せません。");
    info.Details << QStringLiteral("0001 株式会社サンプル 令和 6年 4月 1日～令和 7年 3月31日")
                 << QStringLiteral("0002 見本商事有限会社 令和 6年 4月 1日～令和 7年 3月31日");
    info.CheckCaption = QStringLiteral("内容を確認しました");
    saveModal("message-box", [&] { ShowMessageBox(info); });

    const struct {
        const char* name;
        MessageKind kind;
        MessageButtons buttons;
        const char* text;
    } kinds[] = {
        {"message-warning", MessageKind::Warning, MessageButtons::Ok,
         "出力先のファイル名が指定されていません。"},
        {"message-error", MessageKind::Error, MessageButtons::Ok,
         "コードまたはパスワードが違います。\r正しいコードまたはパスワードを入力して下さい。"},
        {"message-information", MessageKind::Information, MessageButtons::Ok,
         "データベースサーバーのコンピュータ名が設定されていません。\r初期設定画面を開きます。"},
        {"message-confirmation", MessageKind::Confirmation, MessageButtons::YesNo,
         "[キャンセル]ボタンが押されました。\r連動データの作成ウィザードを終了してもよろしいです"
         "か？"},
    };
    // One QtUserMessages object serves every remaining shot in this test.
    QtUserMessages messages;
    // The framed form receives its text as CR-separated lines and an empty last argument.
    saveModal("message-box2-logon-help", [&] {
        messages.showFramed(MessageKind::Information,
                            "ログイン処理に失敗しました。以下の理由が考えられます。\r"
                            "１）データファイルが見つからない。\r"
                            "２）別のプロセスがデータファイルを使用中。",
                            MessageButtons::Ok, {});
    });
    for (const auto& k : kinds) {
        // k is captured by reference, which is valid because saveModal returns only after the box
        // has closed, before the loop advances.
        saveModal(k.name, [&] { messages.show(k.kind, k.text, k.buttons, "連動ﾃﾞｰﾀの作成"); });
    }
}

// The shared server's transfer as the user sees it: the busy dialogs of
// the take and the keep, the notice after a take that could not be done
// and the refusal while another computer holds the data set.
TEST_F(SelectionScreenshotsTest, SharedTransfer)
{
    // Two busy dialogs are built from the same code, each given its UTF-8 caption and text.
    for (const auto& [name, caption, text] :
         {std::tuple{"shared-receiving", "共有データ受信中", "共有データから受信中…"},
          std::tuple{"shared-sending", "共有データ送信中", "共有データへ送信中…"}}) {
        // With no parent the dialog is top-level; start comes before the grab and finish after it,
        // so no busy dialog runs into the next pass.
        TxAnimeProgressDialog busy(QString::fromUtf8(caption), QString::fromUtf8(text), nullptr);
        busy.start();
        save(&busy, name);
        busy.finish();
    }
    QtUserMessages messages;
    // The notice is modal, so it goes through saveModal like the message boxes.
    saveModal("shared-notice", [&] {
        messages.show(MessageKind::Information,
                      "共有サーバーが起動していない、接続が切断されている または "
                      "共有サーバー上のデータ領域が削除された可能性があります。\r"
                      "共有データパス: /mnt/share/rididodorir/sv0001",
                      MessageButtons::Ok, "情報");
    });
    // The detailed form takes a title, a main text and the detail lines that are listed below it.
    saveModal("shared-refused", [&] {
        messages.showDetailed(MessageKind::Warning, "選択データの状態",
                              "共有データは現在使用されています。",
                              {"【データフォルダ】", "　/mnt/share/rididodorir/sv0001", "",
                               "【オペレータ】", "　10", "", "【オペレータ名】", "　管理者"});
    });
}

}  // namespace
}  // namespace rendo::gui
