/*
 * Builds and runs the operator logon dialog: code and password fields, a hidden group field, a
 * choice between stand-alone and client connection, and OK and Cancel buttons, all placed with
 * fixed geometry. The connection choice starts from the CONNECT entry of the application ini file,
 * and every click copies it into the application state. OK hands code and password to the
 * session's logon on a worker thread while a local event loop keeps the window painting. During
 * that run an application-wide event filter drops input to this window, and close requests are
 * parked in m_pendingResult and replayed when the check ends.
 */
#include "selection/gui/TLogonBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QStyle>
#include <exception>
#include <thread>

#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "common/gui/EnterPressesButton.h"
#include "common/gui/Fonts.h"
#include "common/gui/GuiThreadMessages.h"
#include "common/gui/WindowHelpers.h"
#include "selection/gui/TAppIniCreateBox.h"
#include "session/Session.h"

namespace rendo::gui {
namespace {

// Creates a line edit owned by parent with its object name, fixed geometry and a cap on how many
// characters can be typed.
QLineEdit* makeEdit(QWidget* parent, const char* name, int maxLength, const QRect& geometry)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setMaxLength(maxLength);
    edit->setGeometry(geometry);
    // No input method: codes and passwords are typed as they are.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    return edit;
}

// The validator is parented to the edit, so it lives as long as the edit; the pattern also accepts
// the empty text, so the field can always be cleared.
void digitsOnly(QLineEdit* edit)
{
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
}

}  // namespace

TLogonBox::TLogonBox(Session& session, QWidget* parent) : QDialog(parent), m_session(session)
{
    EnterPressesButton::install(this);
    setWindowTitle(QStringLiteral("ログイン"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(mappedFont(QStringLiteral("ＭＳ Ｐゴシック"), -12));

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("HeaderPanel"));
    // The header spans the full 378-pixel width fixed for the dialog at the end of the
    // constructor.
    header->setGeometry(0, 0, 378, 64);
    header->setAutoFillBackground(true);
    // The white Window colour only shows because autoFillBackground was switched on just above.
    QPalette headerPalette = header->palette();
    headerPalette.setColor(QPalette::Window, Qt::white);
    header->setPalette(headerPalette);
    auto* icon = new QLabel(header);
    icon->setGeometry(14, 14, 32, 32);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    m_label1 = new QLabel(header);
    m_label1->setGeometry(60, 8, 310, 18);
    m_label2 = new QLabel(header);
    m_label2->setGeometry(60, 26, 310, 18);
    m_label3 = new QLabel(header);
    m_label3->setGeometry(60, 44, 310, 18);

    auto* group1 = new QGroupBox(this);
    group1->setObjectName(QStringLiteral("GroupBox1"));
    group1->setGeometry(10, 72, 358, 84);
    auto* codeLabel = new QLabel(QStringLiteral("コード:"), group1);
    codeLabel->setGeometry(20, 18, 80, 22);
    // The code is capped at 9 characters and the password and group at 16; the code and group
    // fields get their digits-only validators in showEvent, not here.
    m_opCode = makeEdit(group1, "txtOpCode", 9, QRect(110, 18, 110, 22));
    m_opCode->setToolTip(QStringLiteral("オペレータコードを入力します。"));
    auto* passwordLabel = new QLabel(QStringLiteral("パスワード:"), group1);
    passwordLabel->setGeometry(20, 50, 80, 22);
    m_password = makeEdit(group1, "txtPassword", 16, QRect(110, 50, 170, 22));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setToolTip(QStringLiteral("パスワードを入力します。"));
    // The dialog filters the password field's events so that Enter there moves the focus instead
    // of submitting.
    m_password->installEventFilter(this);
    m_groupLabel = new QLabel(QStringLiteral("グループ:"), group1);
    m_groupLabel->setGeometry(230, 18, 60, 22);
    m_groupId = makeEdit(group1, "txtGroupID", 16, QRect(290, 18, 60, 22));
    // The group field is masked like a password, is hidden below, and is never read by okClicked.
    m_groupId->setEchoMode(QLineEdit::Password);

    auto* group2 = new QGroupBox(this);
    group2->setObjectName(QStringLiteral("GroupBox2"));
    group2->setGeometry(10, 162, 358, 84);
    m_standAlone = new QRadioButton(QStringLiteral("スタンドアロン"), group2);
    m_standAlone->setObjectName(QStringLiteral("btnSA"));
    m_standAlone->setGeometry(20, 16, 200, 24);
    m_standAlone->setToolTip(QStringLiteral("このコンピュータで管理しているデータを処理します。"));
    m_client = new QRadioButton(QStringLiteral("クライアント(C/S)"), group2);
    m_client->setObjectName(QStringLiteral("btnCS"));
    m_client->setGeometry(20, 46, 200, 24);
    m_client->setToolTip(
        QStringLiteral("ネットワークに接続して、サーバーで管理しているデータを処理します。"));
    m_serverSettings = new QPushButton(QStringLiteral("サーバー設定"), group2);
    m_serverSettings->setObjectName(QStringLiteral("btnServerSettei"));
    m_serverSettings->setGeometry(238, 44, 108, 28);
    m_serverSettings->setToolTip(QStringLiteral("データサーバーの情報を設定します。"));
    // With autoDefault off, giving this button the focus does not make it the default button that
    // Enter presses.
    m_serverSettings->setAutoDefault(false);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setGeometry(188, 260, 85, 28);
    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_cancel->setGeometry(283, 260, 85, 28);
    m_cancel->setAutoDefault(false);
    m_changePassword = new QPushButton(QStringLiteral("パスワードを変更 "), this);
    m_changePassword->setObjectName(QStringLiteral("btnUpPassword"));
    m_changePassword->setGeometry(10, 260, 120, 28);
    // This button is hidden and nothing is connected to it.
    m_changePassword->hide();
    // The size is fixed because every child uses absolute coordinates inside 378x300.
    setFixedSize(378, 300);

    // Creation as the normal start runs it.
    m_label1->setText(QString::fromStdString(ApplicationState().AppDisplayName) +
                      QStringLiteral(" を利用するには、"));
    m_label2->setText(QStringLiteral("オペレータコードとパスワードを入力して下さい。"));
    m_label3->clear();
    m_groupLabel->hide();
    m_groupId->hide();
    m_settingsBox = new TAppIniCreateBox(this);
    // A missing CONNECT key reads as 0 and selects stand-alone; any non-zero value selects client.
    const IniFile settings(ApplicationState().AppIniFile);
    (settings.readInteger("APPLICATION", "CONNECT", 0) != 0 ? m_client : m_standAlone)
        ->setChecked(true);
    // setChecked does not emit clicked, so this direct call is what brings ServerMode and the
    // settings button in line with the initial choice.
    connectionKindClicked();
    connect(m_standAlone, &QRadioButton::clicked, this, [this] { connectionKindClicked(); });
    connect(m_client, &QRadioButton::clicked, this, [this] { connectionKindClicked(); });
    // The server settings box runs modally and its result is not used here.
    connect(m_serverSettings, &QPushButton::clicked, this, [this] { m_settingsBox->exec(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { okClicked(); });
    // Cancel goes through the done override, so during a check it is deferred rather than lost.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(2); });
    m_initOk = true;
}

TLogonBox::~TLogonBox() = default;

void TLogonBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    flushInputMessages(this);
    // Both digit fields get their validators each time the dialog is shown.
    digitsOnly(m_groupId);
    digitsOnly(m_opCode);
    // This repeats the settings-button rule from connectionKindClicked in case the radio state
    // changed before showing.
    m_serverSettings->setEnabled(m_client->isChecked());
    // The whole frame, decorations included, is centred on the work area, and keptInside then
    // pulls it back inside; a 390x330 frame on a 1920x1040 area gets its top-left at (765, 355).
    QRect frame(QPoint(0, 0), frameGeometry().size());
    frame.moveCenter(workArea(this).center());
    move(keptInside(frame, workArea(this)).topLeft());
    m_opCode->setFocus();
}

bool TLogonBox::eventFilter(QObject* watched, QEvent* event)
{
    // The keys and clicks meant for this dialog wait for no one while the
    // check runs: they are dropped, so nothing is sent twice.
    if (m_checking) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only input for widgets whose window is this dialog is eaten; other top-level windows,
        // such as the message boxes shown during the check, still get input.
        if (widget != nullptr && widget->window() == this && isInputEvent(event->type())) {
            return true;
        }
    }
    if (watched == m_password && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter in the password field only moves the focus to OK; the event is consumed, so it
            // presses nothing.
            m_ok->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TLogonBox::connectionKindClicked()
{
    // The global mode changes on every click, before OK is pressed and whether or not logon
    // succeeds.
    ApplicationState().ServerMode =
        m_client->isChecked() ? ServerModeKind::Client : ServerModeKind::StandAlone;
    m_serverSettings->setEnabled(m_client->isChecked());
}

void TLogonBox::done(int result)
{
    if (m_checking) {
        // The latest request wins: Esc and then Cancel during one check both leave 2 here.
        m_pendingResult = result;
        return;
    }
    QDialog::done(result);
}

void TLogonBox::closeEvent(QCloseEvent* event)
{
    if (m_checking) {
        // A close from the window's close button during a check is ignored outright, not parked
        // like done.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TLogonBox::checkBesideTheWindow(ConnectionKind kind, const std::string& code,
                                     const std::string& password)
{
    // The check (the password hash above all) takes long enough to freeze
    // the window; it runs on a worker under the busy cursor, while the
    // window keeps painting and its messages still come as boxes here.
    m_checking = true;
    // This clears any stop left over from an earlier check so it cannot close the dialog now.
    m_pendingResult.reset();
    // Installing the filter on the application lets eventFilter see events for every child, not
    // only the password field.
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool loggedOn = false;
    // An exception from logOn is held here and rethrown on the GUI thread only after the cursor,
    // filter and flag are restored.
    std::exception_ptr failure;
    {
        const GuiThreadMessages messages(this);
        QEventLoop loop;
        // The worker captures by reference; loop, loggedOn, failure and the arguments stay alive
        // because join comes before the enclosing block ends.
        std::thread worker([&] {
            try {
                loggedOn = m_session.logOn(kind, code, password);
            } catch (...) {
                failure = std::current_exception();
            }
            // A queued quit waits in the GUI thread's queue, so it still ends the loop if the
            // worker finishes before loop.exec starts.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        worker.join();
    }
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(this);
    m_checking = false;
    if (failure) {
        // m_checking is already false, so the dialog accepts input and closes normally again while
        // the exception propagates.
        std::rethrow_exception(failure);
    }
    return loggedOn;
}

void TLogonBox::okClicked()
{
    // A second OK during a running check is ignored.
    if (m_checking) {
        return;
    }
    const ConnectionKind kind =
        m_client->isChecked() ? ConnectionKind::Client : ConnectionKind::StandAlone;
    const bool loggedOn = checkBesideTheWindow(kind, m_opCode->text().toStdString(),
                                               m_password->text().toStdString());
    // Asked to close while the check ran (a stop): it closes now.
    if (m_pendingResult) {
        QDialog::done(*m_pendingResult);
        return;
    }
    if (loggedOn) {
        accept();
        return;
    }
    // The outcome is consulted only after a failed logon: a wrong code or password keeps the
    // dialog open with the code selected for retyping, Failed closes it with 2, and any other
    // outcome leaves it as it is.
    switch (m_session.lastLogonOutcome()) {
        case LogonOutcome::WrongCodeOrPassword:
            m_opCode->setFocus();
            m_opCode->selectAll();
            break;
        case LogonOutcome::Failed:
            done(2);
            break;
        default:
            break;
    }
}

}  // namespace rendo::gui
