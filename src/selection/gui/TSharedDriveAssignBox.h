#pragma once

#include <QDialog>
#include <QString>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace rendo::gui {

// "共有割当": a folder and a free drive letter for it, which then counts as
// a shared drive (platform::assignSharedDrive). Linux offers no system
// dialog for connecting a network drive, so this one stands in.
class TSharedDriveAssignBox : public QDialog {
    Q_OBJECT
public:
    TSharedDriveAssignBox(const std::vector<std::string>& freeLetters, QWidget* parent = nullptr);

    QLineEdit* txtFolder() const { return m_folder; }
    QComboBox* cmbLetter() const { return m_letter; }
    QPushButton* btnBrowse() const { return m_browse; }
    QPushButton* OKBtn() const { return m_ok; }
    QPushButton* CancelBtn() const { return m_cancel; }

    // Shows the box; true when a folder was assigned.
    bool execute();

private:
    void browse();
    void accepted();

    QLineEdit* m_folder = nullptr;
    QComboBox* m_letter = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace rendo::gui
