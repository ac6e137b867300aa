#include "shell/gui/TxAnimeProgressDialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>

#include "common/gui/Fonts.h"

namespace rendo::gui {

TxAnimeProgressDialog::TxAnimeProgressDialog(const QString& caption, const QString& info,
                                             QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_info(new QLabel(info, this)),
      m_bar(new QProgressBar(this))
{
    setObjectName("xAnimeProgressDialog1");
    setWindowTitle(caption);
    setFont(mappedFont(QStringLiteral("ＭＳ Ｐゴシック"), -13));
    setModal(true);
    setFixedSize(320, 110);
    m_info->setObjectName("lblInfo");
    m_info->setGeometry(16, 14, 288, 24);
    // No range: the bar moves without telling how far the step is.
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    m_bar->setGeometry(16, 52, 288, 22);
}

void TxAnimeProgressDialog::finish()
{
    m_finishing = true;
    accept();
    // The keys go back to the owner form, its mnemonics included.
    if (QWidget* owner = parentWidget(); owner != nullptr && owner->isVisible()) {
        owner->activateWindow();
    }
}

void TxAnimeProgressDialog::reject()
{
    // Esc does not end the step.
    if (m_finishing) {
        QDialog::reject();
    }
}

void TxAnimeProgressDialog::closeEvent(QCloseEvent* event)
{
    if (!m_finishing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace rendo::gui
