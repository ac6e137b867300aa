#include "common/gui/TBSDI.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QShowEvent>

#include "common/UserMessages.h"
#include "common/gui/Fonts.h"
#include "common/gui/WindowHelpers.h"

namespace rendo::gui {

QString hintText(const QString& hint)
{
    const auto bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

TBSDI::TBSDI(QWidget* parent) : QDialog(parent)
{
    setFont(baseFont());
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && isAncestorOf(now)) {
            showHintOf(now);
        }
    });
}

void TBSDI::showHintOf(QWidget* widget)
{
    if (m_hintArea != nullptr) {
        m_hintArea->setPlainText(hintText(widget->toolTip()));
    }
}

void TBSDI::PlaceDialog(int mode)
{
    if (!m_positioningPending && keptInside(frameGeometry(), workArea(this)) == frameGeometry()) {
        return;
    }
    placeDialog(this, mode, parentWidget() != nullptr ? parentWidget()->window() : nullptr);
}

void TBSDI::ApplyGridColors(QAbstractItemView* grid, int mode)
{
    QPalette palette = grid->palette();
    if (mode == 1) {
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
    } else {
        palette.setColor(QPalette::Base, QColor(0xF0, 0xF0, 0xF0));
        palette.setColor(QPalette::Text, QColor(0x40, 0x40, 0x40));
    }
    grid->setPalette(palette);
}

void TBSDI::firstShow()
{
    const QFont display = displayFont();
    const QFont base = baseFont();
    const qreal baseSize = base.pixelSize() > 0 ? base.pixelSize() : base.pointSizeF();
    const qreal displaySize =
        display.pixelSize() > 0 ? display.pixelSize() : display.pointSizeF() * 96.0 / 72.0;
    const qreal ratio = baseSize > 0 ? displaySize / baseSize : 1.0;
    setFont(display);
    if (qRound(ratio * 100) != 100) {
        resize(qRound(width() * ratio), qRound(height() * ratio));
    }
}

void TBSDI::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    flushInputMessages(this);
    QApplication::restoreOverrideCursor();
    if (!m_shownOnce) {
        m_shownOnce = true;
        firstShow();
    }
    if (!m_initOk) {
        const std::string text =
            windowTitle().toStdString() + "画面の初期化に失敗しました。\r処理を終了します。";
        showMessage(MessageKind::Error, text);
        reject();
    }
}

void TBSDI::keyPressEvent(QKeyEvent* event)
{
    // Esc closes on release, as the other keys act.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TBSDI::keyReleaseEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        reject();
    }
    m_lastKey = event->key();
    QDialog::keyReleaseEvent(event);
}

void TBSDI::closeEvent(QCloseEvent* event)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QDialog::closeEvent(event);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    QApplication::restoreOverrideCursor();
}

}  // namespace rendo::gui
