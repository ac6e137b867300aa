#pragma once

#include <QDialog>
#include <QString>

#include "database/AppIniCreate.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace rendo::gui {

// The database server settings ("データサーバーの設定"): the server's computer
// name and the data location of the connection kind that ServerMode names.
// The location's drive becomes, on Linux, the top folder that holds the
// profile's server folder. Without being shown, the box writes the initial
// settings file at start-up.
class TAppIniCreateBox : public QDialog {
    Q_OBJECT

public:
    explicit TAppIniCreateBox(QWidget* parent = nullptr);

    // The initial application settings file from ApplicationState. False,
    // with errorText (when given) filled, when it could not be written.
    static bool writeInitialSettings(std::string* errorText = nullptr);

    // The drive choices: top folders, "/" for the root itself.
    static QStringList driveChoices();
    // The folder part of systemDir before serverPath, or its first folder.
    static QString driveOf(const QString& systemDir, const QString& serverPath);

    QLineEdit* txtHostName() const { return m_hostName; }
    QComboBox* cmbDrive() const { return m_drive; }
    QLineEdit* txtDataPath() const { return m_dataPath; }
    QLineEdit* txtUserName() const { return m_userName; }
    QLineEdit* txtPassWord() const { return m_password; }
    QPushButton* btnCompShow() const { return m_browse; }
    QPushButton* OKBtn() const { return m_ok; }
    QPushButton* CancelBtn() const { return m_cancel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void browseComputers();
    void okClicked();
    QString systemDir() const;

    QLineEdit* m_hostName = nullptr;
    QPushButton* m_browse = nullptr;
    QComboBox* m_drive = nullptr;
    QLineEdit* m_dataPath = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    ConnectionSettings m_loaded;
};

}  // namespace rendo::gui
