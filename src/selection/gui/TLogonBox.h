#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "database/LogonCheck.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace rendo {
class Session;
}

namespace rendo::gui {

class TAppIniCreateBox;

// The operator's logon ("ログイン"): code and password, stand-alone or
// client, checked through the session. Closes with Accepted when logged on,
// with 2 when the check itself failed.
class TLogonBox : public QDialog {
    Q_OBJECT

public:
    TLogonBox(Session& session, QWidget* parent = nullptr);
    ~TLogonBox() override;

    bool initOk() const { return m_initOk; }
    // Esc and the window's close button answer as Cancel does.
    void reject() override { done(2); }
    // While the logon check runs the dialog closes only after it.
    void done(int result) override;
    // The logon check is running beside the window.
    bool checking() const { return m_checking; }

    QLineEdit* txtOpCode() const { return m_opCode; }
    QLineEdit* txtPassword() const { return m_password; }
    QLineEdit* txtGroupID() const { return m_groupId; }
    QRadioButton* btnSA() const { return m_standAlone; }
    QRadioButton* btnCS() const { return m_client; }
    QPushButton* btnServerSettei() const { return m_serverSettings; }
    QPushButton* OKBtn() const { return m_ok; }
    QPushButton* CancelBtn() const { return m_cancel; }
    TAppIniCreateBox* serverSettingsBox() const { return m_settingsBox; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectionKindClicked();
    void okClicked();
    bool checkBesideTheWindow(ConnectionKind kind, const std::string& code,
                              const std::string& password);

    Session& m_session;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_label3 = nullptr;
    QLineEdit* m_opCode = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_groupLabel = nullptr;
    QLineEdit* m_groupId = nullptr;
    QRadioButton* m_standAlone = nullptr;
    QRadioButton* m_client = nullptr;
    QPushButton* m_serverSettings = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_changePassword = nullptr;
    TAppIniCreateBox* m_settingsBox = nullptr;
    bool m_initOk = false;
    bool m_checking = false;
    std::optional<int> m_pendingResult;
};

}  // namespace rendo::gui
