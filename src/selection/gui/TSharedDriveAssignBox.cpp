/*
 * Builds a fixed-size dialog that pairs a folder with one of the free drive letters passed in, and
 * hands both to platform::assignSharedDrive. The constructor places every control by absolute
 * geometry and wires Browse, OK and Cancel. Browse only fills the folder field. OK runs the
 * assignment and closes with 1 only when it succeeds. Cancel closes with 2. execute reports
 * whether exec answered 1, so any other way of closing counts as no assignment.
 */
#include "selection/gui/TSharedDriveAssignBox.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/ApplicationProfile.h"
#include "common/UserMessages.h"
#include "platform/SharedDrives.h"

namespace rendo::gui {

namespace {

// The share folder's name comes from the application profile, with a fixed fallback when the
// profile leaves it empty; the prompt and the assignment both call this, so the message names the
// folder that is checked for.
std::string shareDirName()
{
    const std::string& name = ApplicationProfile().ShareDir;
    return name.empty() ? std::string("rididodorir") : name;
}

}  // namespace

TSharedDriveAssignBox::TSharedDriveAssignBox(const std::vector<std::string>& freeLetters,
                                             QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("共有フォルダの割り当て"));
    setFixedSize(520, 150);
    auto* prompt = new QLabel(
        QStringLiteral("共有フォルダ［%1］のあるフォルダと、割り当てるドライブを選択して下さい。")
            .arg(QString::fromStdString(shareDirName())),
        this);
    prompt->setGeometry(12, 10, 496, 22);
    auto* letterLabel = new QLabel(QStringLiteral("ドライブ:"), this);
    letterLabel->setGeometry(12, 42, 70, 24);
    m_letter = new QComboBox(this);
    m_letter->setObjectName(QStringLiteral("cmbLetter"));
    m_letter->setGeometry(86, 42, 70, 24);
    // Each item shows the letter with a colon but carries the bare letter as its data, which is
    // what accepted passes on.
    for (const std::string& letter : freeLetters) {
        m_letter->addItem(QString::fromStdString(letter) + QLatin1Char(':'),
                          QString::fromStdString(letter));
    }
    auto* folderLabel = new QLabel(QStringLiteral("フォルダ:"), this);
    folderLabel->setGeometry(12, 74, 70, 24);
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("txtFolder"));
    m_folder->setGeometry(86, 74, 330, 24);
    m_browse = new QPushButton(QStringLiteral("参照..."), this);
    m_browse->setObjectName(QStringLiteral("btnBrowse"));
    m_browse->setGeometry(422, 73, 86, 26);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setGeometry(330, 112, 86, 28);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_cancel->setGeometry(422, 112, 86, 28);
    connect(m_browse, &QPushButton::clicked, this, [this] { browse(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { accepted(); });
    // Cancel answers 2, the not-chosen value; execute treats it, like every value other than 1, as
    // no assignment.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(2); });
}

void TSharedDriveAssignBox::browse()
{
    // The picker opens at the folder already typed; a cancelled picker gives an empty string,
    // which leaves the field unchanged.
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("共有フォルダのあるフォルダの選択"), m_folder->text());
    if (!folder.isEmpty()) {
        m_folder->setText(folder);
    }
}

void TSharedDriveAssignBox::accepted()
{
    // Spaces around the typed folder are dropped; the letter is the item data, without the colon
    // shown in the list.
    const std::string folder = m_folder->text().trimmed().toStdString();
    const std::string letter = m_letter->currentData().toString().toStdString();
    std::string error;
    // Only Assigned closes the box; every other result shows its message and returns with the box
    // still open, so the user can correct the folder or letter. The error text filled by the
    // platform call is shown only for NotSaved.
    switch (platform::assignSharedDrive(folder, letter, shareDirName(), &error)) {
        case platform::AssignResult::Assigned:
            done(1);
            return;
        case platform::AssignResult::NoShareFolder:
            showMessage(MessageKind::Warning, "選択したフォルダには共有フォルダ［" +
                                                  shareDirName() +
                                                  "］がありません。\r共有フォルダのあるフォル"
                                                  "ダを選択して下さい。");
            return;
        case platform::AssignResult::BadFolder:
            showMessage(MessageKind::Warning, "フォルダ\"" + folder + "\"が見つかりません。");
            return;
        case platform::AssignResult::BadLetter:
            showMessage(MessageKind::Warning, "割り当てるドライブを選択して下さい。");
            return;
        case platform::AssignResult::NotSaved:
            showMessage(MessageKind::Error, "ドライブの割り当てを保存できませんでした。\r" + error);
            return;
    }
}

bool TSharedDriveAssignBox::execute()
{
    return exec() == 1;
}

}  // namespace rendo::gui
