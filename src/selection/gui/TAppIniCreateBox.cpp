/*
 * A dialog for the database server connection. It loads the Client connection settings on every
 * show and splits the stored systemDir into a drive choice plus the fixed server path. On OK it
 * checks the edited settings and writes them under the kind that ServerMode gives. driveOf and
 * systemDir are the two halves of that split. Only the host name and drive are editable; the data
 * path, user and password are shown disabled.
 */
#include "selection/gui/TAppIniCreateBox.h"

#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "common/UserMessages.h"
#include "common/gui/EnterPressesButton.h"
#include "common/gui/Fonts.h"
#include "common/gui/WindowHelpers.h"
#include "selection/core/TypedText.h"

namespace rendo::gui {
namespace {

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

QString rootLabel()
{
    return QStringLiteral("/");
}

// The profile's server folder in the platform's form.
QString serverPath()
{
    QString path = fromStd(frameworkNames().ServerDir);
    if (path.isEmpty()) {
        // This default is used when the profile names no server folder.
        path = QStringLiteral("\\rididodorir\\data");
    }
    // Backslashes become slashes and a leading slash is ensured. Example: a ServerDir of sv\dat
    // becomes /sv/dat.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.startsWith(QLatin1Char('/'))) {
        path.prepend(QLatin1Char('/'));
    }
    return path;
}

ConnectionKind currentKind()
{
    // Any mode other than StandAlone counts as Client.
    return ApplicationState().ServerMode == ServerModeKind::StandAlone ? ConnectionKind::StandAlone
                                                                       : ConnectionKind::Client;
}

}  // namespace

TAppIniCreateBox::TAppIniCreateBox(QWidget* parent) : QDialog(parent)
{
    EnterPressesButton::install(this);
    setWindowTitle(QStringLiteral("データサーバーの設定"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(mappedFont(QStringLiteral("ＭＳ Ｐゴシック"), -12));
    auto* group = new QGroupBox(QStringLiteral("データサーバー"), this);
    group->setGeometry(10, 8, 420, 178);
    auto label = [group](const char* text, int top) {
        auto* caption = new QLabel(QString::fromUtf8(text), group);
        caption->setGeometry(12, top, 150, 22);
    };
    label("コンピュータ名:", 24);
    m_hostName = new QLineEdit(group);
    m_hostName->setObjectName(QStringLiteral("txtHostName"));
    m_hostName->setGeometry(160, 24, 200, 22);
    m_hostName->setToolTip(
        QStringLiteral("接続先のコンピューター名またはIPアドレスを入力して下さい。"));
    m_browse = new QPushButton(QStringLiteral("..."), group);
    m_browse->setObjectName(QStringLiteral("btnCompShow"));
    m_browse->setGeometry(366, 23, 40, 24);
    m_browse->setToolTip(QStringLiteral("ネットワークに接続されているコンピュータを表示します。"));
    connect(m_browse, &QPushButton::clicked, this, [this] { browseComputers(); });

    label("データの場所:", 58);
    m_drive = new QComboBox(group);
    m_drive->setObjectName(QStringLiteral("cmbDrive"));
    m_drive->setGeometry(160, 58, 90, 22);
    m_drive->addItems(driveChoices());
    m_drive->setToolTip(QStringLiteral("データを置いてあるドライブを選択して下さい。"));
    m_dataPath = new QLineEdit(group);
    m_dataPath->setObjectName(QStringLiteral("txtDataPath"));
    m_dataPath->setGeometry(254, 58, 152, 22);
    // The data path is fixed to serverPath; only the drive part of the location can vary.
    m_dataPath->setEnabled(false);
    m_dataPath->setText(serverPath());

    label("データベースのユーザー:", 102);
    m_userName = new QLineEdit(group);
    m_userName->setObjectName(QStringLiteral("txtUserName"));
    m_userName->setGeometry(160, 102, 200, 22);
    m_userName->setEnabled(false);
    label("データベースのパスワード:", 136);
    m_password = new QLineEdit(group);
    m_password->setObjectName(QStringLiteral("txtPassWord"));
    m_password->setGeometry(160, 136, 200, 22);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setEnabled(false);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setGeometry(250, 196, 85, 28);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_cancel->setGeometry(345, 196, 85, 28);
    connect(m_ok, &QPushButton::clicked, this, [this] { okClicked(); });
    // Cancel ends the dialog with result 2, and a successful OK with 1.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(2); });
    setFixedSize(440, 236);
}

bool TAppIniCreateBox::writeInitialSettings(std::string* errorText)
{
    return writeInitialSettingsFile(errorText);
}

QStringList TAppIniCreateBox::driveChoices()
{
    return {rootLabel(),
            QStringLiteral("/srv"),
            QStringLiteral("/var/lib"),
            QStringLiteral("/opt"),
            QStringLiteral("/home"),
            QStringLiteral("/data")};
}

// An empty systemDir gives an empty drive, which load maps to the first choice.
QString TAppIniCreateBox::driveOf(const QString& systemDir, const QString& serverPath)
{
    if (systemDir.isEmpty()) {
        return {};
    }
    // Example: systemDir /srv/x/data with serverPath /x/data gives /srv. A systemDir equal to
    // serverPath leaves nothing and gives "/".
    if (systemDir.endsWith(serverPath)) {
        const QString drive = systemDir.left(systemDir.size() - serverPath.size());
        return drive.isEmpty() ? rootLabel() : drive;
    }
    // If the server path does not match, the first folder is used. Example: /home/a/b gives /home,
    // and /data, with no second slash, gives "/".
    const auto second = systemDir.indexOf(QLatin1Char('/'), 1);
    return second < 0 ? rootLabel() : systemDir.left(second);
}

void TAppIniCreateBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // load runs on every show, so edits that were never saved are replaced by the stored settings.
    flushInputMessages(this);
    load();
}

void TAppIniCreateBox::load()
{
    // The server's settings, whichever kind the logon shows.
    if (!readConnectionSettings(ConnectionKind::Client, m_loaded)) {
        // If the settings cannot be read, every field starts from the defaults.
        m_loaded = ConnectionSettings{};
    }
    m_hostName->setText(fromStd(m_loaded.hostName));
    const QString drive = driveOf(fromStd(m_loaded.systemDir), serverPath());
    // findText returns -1 for a drive not in the list, and that drive is appended. On a later show
    // findText finds it, so it is not added twice.
    int index = drive.isEmpty() ? 0 : m_drive->findText(drive);
    if (index < 0) {
        // A location of the site's own stays choosable rather than replaced.
        m_drive->addItem(drive);
        index = m_drive->count() - 1;
    }
    m_drive->setCurrentIndex(index);
    m_userName->setText(fromStd(m_loaded.dbUser));
    m_password->setText(fromStd(m_loaded.dbPassword));
    m_hostName->setFocus();
}

void TAppIniCreateBox::browseComputers()
{
    // No network-neighbourhood service to list computers: the name is asked.
    bool ok = false;
    const QString name = QInputDialog::getText(
        this, windowTitle(),
        QStringLiteral("サーバーのコンピュータを選択して下さい。サーバーのコンピュータがリストに"
                       "無い場合は、[ｷｬﾝｾﾙ]を押してコンピュータ名を入力して下さい。"),
        QLineEdit::Normal, m_hostName->text(), &ok);
    // Cancelling, or entering only blanks, keeps the current host name.
    if (ok && !name.trimmed().isEmpty()) {
        m_hostName->setText(name.trimmed());
    }
}

QString TAppIniCreateBox::systemDir() const
{
    const QString drive = m_drive->currentText();
    // The root label adds no prefix, so the root does not produce a doubled slash. Example: /srv
    // plus /x/data gives /srv/x/data, and "/" gives /x/data. This mirrors driveOf.
    return (drive == rootLabel() ? QString() : drive) + m_dataPath->text();
}

void TAppIniCreateBox::okClicked()
{
    // Starting from m_loaded keeps any settings the dialog does not show.
    ConnectionSettings edited = m_loaded;
    edited.hostName = m_hostName->text().toStdString();
    edited.systemDir = systemDir().toStdString();
    edited.dbUser = m_userName->text().toStdString();
    edited.dbPassword = m_password->text().toStdString();
    const ConnectionKind kind = currentKind();
    // The settings file keeps the name in CP932; a stand-alone kind keeps none.
    if (const std::string refusal = cp932Refusal("コンピュータ名", edited.hostName);
        kind == ConnectionKind::Client && !refusal.empty()) {
        showMessage(MessageKind::Error, refusal);
        m_hostName->setFocus();
        return;
    }
    if (const std::string refusal = checkConnectionSettings(kind, edited); !refusal.empty()) {
        // rfind with position 0 tests for a prefix. A refusal that starts with the computer-name
        // label gets the Yes button, and any other refusal gets Ok.
        showMessage(MessageKind::Error, refusal,
                    kind == ConnectionKind::Client && refusal.rfind("コンピュータ名", 0) == 0
                        ? MessageButtons::Yes
                        : MessageButtons::Ok);
        return;
    }
    std::string errorText;
    // If writing fails, the dialog stays open and the message includes the error text.
    if (!writeConnectionSettings(kind, edited, &errorText)) {
        showMessage(MessageKind::Error, "設定を保存できませんでした。\r" + errorText);
        return;
    }
    done(1);
}

}  // namespace rendo::gui
