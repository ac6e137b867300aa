#include "common/gui/TxAnimeProgressDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "common/gui/Fonts.h"
#include "common/gui/WindowHelpers.h"

namespace rendo::gui {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 110;
constexpr int kCancelRow = 38;

}  // namespace

TxAnimeProgressDialog::TxAnimeProgressDialog(const QString& caption, const QString& info,
                                             QWidget* owner, Cancel cancel)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_info(new QLabel(info, this)),
      m_bar(new QProgressBar(this))
{
    setObjectName("xAnimeProgressDialog1");
    setWindowTitle(caption);
    setFont(mappedFont(QStringLiteral("ＭＳ Ｐゴシック"), -13));
    setModal(true);
    m_info->setObjectName("lblInfo");
    m_info->setGeometry(16, 14, 288, 24);
    // No range: the bar moves without telling how far the step is.
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    m_bar->setGeometry(16, 52, 288, 22);
    if (cancel == Cancel::Offered) {
        m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
        m_cancel->setObjectName("btnCancel");
        m_cancel->setGeometry((kWidth - 86) / 2, 84, 86, 28);
        connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
    }
    setFixedSize(kWidth, kHeight + (m_cancel != nullptr ? kCancelRow : 0));
}

TxAnimeProgressDialog::~TxAnimeProgressDialog()
{
    releaseCursor();
}

void TxAnimeProgressDialog::start()
{
    show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TxAnimeProgressDialog::setInfo(const QString& info)
{
    m_info->setText(info);
}

QString TxAnimeProgressDialog::info() const
{
    return m_info->text();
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

void TxAnimeProgressDialog::done(int result)
{
    if (!m_finishing) {
        m_cancelled = true;
    }
    QDialog::done(result);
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

void TxAnimeProgressDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Over the owner even while the owner hides for the step.
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    const QRect area = workArea(this);
    QRect frame = frameGeometry();
    QMargins unframed;
    if (owner != nullptr && frame == geometry()) {
        // Not framed yet: the window manager frames it like its owner, and
        // until then a move places the window's inside, not its frame.
        const QRect outer = owner->frameGeometry();
        const QRect inner = owner->geometry();
        unframed = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                            outer.right() - inner.right(), outer.bottom() - inner.bottom());
        frame = frame.marginsAdded(unframed);
    }
    frame.moveCenter(owner != nullptr ? owner->frameGeometry().center() : area.center());
    move(keptInside(frame, area).topLeft() + QPoint(unframed.left(), unframed.top()));
    if (!m_cursorHeld) {
        // A step that can be stopped still takes the click on "キャンセル".
        QApplication::setOverrideCursor(m_cancel != nullptr ? Qt::BusyCursor : Qt::WaitCursor);
        m_cursorHeld = true;
    }
}

void TxAnimeProgressDialog::hideEvent(QHideEvent* event)
{
    releaseCursor();
    QDialog::hideEvent(event);
}

void TxAnimeProgressDialog::releaseCursor()
{
    if (m_cursorHeld) {
        QApplication::restoreOverrideCursor();
        m_cursorHeld = false;
    }
}

}  // namespace rendo::gui
