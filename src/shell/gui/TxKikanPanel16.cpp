/*
 * Draws the period strip held by a KikanPanelModel and turns mouse presses, drags, releases and
 * arrow keys into the model's calls, repainting whenever a call reports a change. A range built
 * with the keys stays pending in the model until Shift is released, Enter is pressed or focus
 * leaves; commitKeys then raises mouseUp just as a mouse release does, so the owner handles one
 * signal for both inputs. Painting and hit testing both take cell positions from cellRect, so
 * clicks land on the drawn cells.
 */
#include "shell/gui/TxKikanPanel16.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "common/gui/Fonts.h"

namespace rendo::gui {
namespace {

constexpr int kWidth = 242;
constexpr int kHeight = 22;
// The bevels and the border around the cells, on each side.
constexpr int kInset = 4;
const QColor kGreyText{0x80, 0x80, 0x80};

}  // namespace

TxKikanPanel16::TxKikanPanel16(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::StrongFocus);
    setFont(mappedFont(QStringLiteral("ＭＳ Ｐゴシック"), -10));
}

// The period is set even when the model refuses the closing day; the beep only signals the
// refusal, and the strip is redrawn either way.
void TxKikanPanel16::SetKikan(std::int32_t closingDay, Date start, Date end, Date firstData)
{
    m_model.SetKikan(closingDay, start, end, firstData);
    if (m_model.closingDayRejected()) {
        QApplication::beep();
    }
    update();
}

void TxKikanPanel16::SetStno(std::int32_t value)
{
    // The model answers whether the value changed, so setting the same value again causes no
    // repaint.
    if (m_model.SetStno(value)) {
        update();
    }
}

void TxKikanPanel16::SetEdno(std::int32_t value)
{
    if (m_model.SetEdno(value)) {
        update();
    }
}

void TxKikanPanel16::SetKikanMove(bool value)
{
    if (m_model.SetKikanMove(value)) {
        update();
    }
}

void TxKikanPanel16::SetKakuteiMode(bool value)
{
    if (m_model.SetKakuteiMode(value)) {
        update();
    }
}

void TxKikanPanel16::SetKakuteiMNo(std::int32_t value)
{
    if (m_model.SetKakuteiMNo(value)) {
        update();
    }
}

void TxKikanPanel16::SetBackColor(const QColor& value)
{
    setColour(m_backColor, value);
}

void TxKikanPanel16::SetFontColor(const QColor& value)
{
    setColour(m_fontColor, value);
}

void TxKikanPanel16::SetDisabelColor(const QColor& value)
{
    setColour(m_disabelColor, value);
}

void TxKikanPanel16::SetKakuteiBackColor(const QColor& value)
{
    setColour(m_kakuteiBackColor, value);
}

void TxKikanPanel16::SetKakuteiFontColor(const QColor& value)
{
    setColour(m_kakuteiFontColor, value);
}

void TxKikanPanel16::setColour(QColor& colour, const QColor& value)
{
    if (colour != value) {
        colour = value;
        update();
    }
}

QRect TxKikanPanel16::cellRect(std::int32_t slot) const
{
    if (slot < 0 || slot >= KikanPanelModel::kSlotCount) {
        return {};
    }
    // The remainder of the width goes one pixel each to the first cells.
    const int inner = width() - 2 * kInset;
    // With the fixed 242 by 22 size the inner area is 234 by 14; if kSlotCount is 16, base is 14
    // and wider is 10, so slot 3 starts at 4 + 42 + 3 = 49 and is 15 wide, and slot 15 starts at 4
    // + 210 + 10 = 224 and ends at 238, the inner right edge.
    const int base = inner / KikanPanelModel::kSlotCount;
    const int wider = inner % KikanPanelModel::kSlotCount;
    const int index = static_cast<int>(slot);
    const int left = kInset + index * base + std::min(index, wider);
    const int cellWidth = base + (index < wider ? 1 : 0);
    return {left, kInset, cellWidth, height() - 2 * kInset};
}

std::int32_t TxKikanPanel16::slotAt(const QPoint& point) const
{
    // A point on the inset border matches no cell and gives -1, which is passed to the model as it
    // stands.
    for (std::int32_t slot = 0; slot < KikanPanelModel::kSlotCount; ++slot) {
        if (cellRect(slot).contains(point)) {
            return slot;
        }
    }
    return -1;
}

void TxKikanPanel16::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    // A focused strip shows a grey ground between its cells.
    painter.fillRect(contentsRect(), hasFocus() ? kGreyText : colours.color(QPalette::Button));
    // The painter is ended before QFrame draws its sunken frame, because a widget takes only one
    // active painter at a time, and it is reopened afterwards so the cells are drawn over the
    // frame.
    painter.end();
    QFrame::paintEvent(event);

    painter.begin(this);
    painter.setFont(font());
    const bool enabled = isEnabled();
    using Look = KikanPanelModel::CellLook;
    for (std::int32_t slot = 0; slot < KikanPanelModel::kSlotCount; ++slot) {
        const Look look = m_model.cellLook(slot);
        if (look == Look::Hidden) {
            continue;
        }
        QColor ground = colours.color(QPalette::Button);
        QColor text = colours.color(QPalette::WindowText);
        switch (look) {
            case Look::Selected:
                ground = enabled ? m_backColor : m_disabelColor;
                text = m_fontColor;
                break;
            case Look::Finalised:
                ground = m_kakuteiBackColor;
                text = m_kakuteiFontColor;
                break;
            case Look::Unusable:
                text = kGreyText;
                break;
            case Look::Normal:
            case Look::Hidden:
                break;
        }
        // A disabled strip greys all text, selected and finalised cells included, while the ground
        // chosen above stays.
        if (!enabled) {
            text = kGreyText;
        }
        const QRect cell = cellRect(slot);
        painter.fillRect(cell, ground);
        // Each cell stands out as a small raised panel.
        painter.setPen(colours.color(QPalette::Light));
        painter.drawLine(cell.topLeft(), cell.topRight());
        painter.drawLine(cell.topLeft(), cell.bottomLeft());
        painter.setPen(colours.color(QPalette::Dark));
        painter.drawLine(cell.bottomLeft(), cell.bottomRight());
        painter.drawLine(cell.topRight(), cell.bottomRight());
        painter.setPen(text);
        painter.drawText(cell, Qt::AlignCenter, QString::fromStdString(m_model.cellText(slot)));
    }
}

void TxKikanPanel16::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    // Focus is taken first, so the strip shows its focused ground and later keys reach it.
    setFocus(Qt::MouseFocusReason);
    if (m_model.pressCell(slotAt(event->position().toPoint()))) {
        update();
    }
}

void TxKikanPanel16::mouseMoveEvent(QMouseEvent* event)
{
    // A drag is followed only while the left button is held; the model decides whether the cell
    // under the pointer changes the range.
    if ((event->buttons() & Qt::LeftButton) &&
        m_model.dragOverCell(slotAt(event->position().toPoint()))) {
        update();
    }
}

void TxKikanPanel16::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    // mouseUp is raised only when the model reports that the release completed a choice.
    if (m_model.releaseMouse()) {
        update();
        emit mouseUp();
    }
}

void TxKikanPanel16::commitKeys()
{
    // Completes a range built with Shift and the arrows; with nothing pending no signal is raised,
    // so calling it on every Shift release, Enter or focus loss does no harm.
    if (m_model.commitPending()) {
        update();
        emit mouseUp();
    }
}

void TxKikanPanel16::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    switch (event->key()) {
        case Qt::Key_Left:
            m_model.moveLeft(shift);
            update();
            break;
        case Qt::Key_Right:
            m_model.moveRight(shift);
            update();
            break;
        case Qt::Key_Up:
            // Up moves focus to the previous control, and Enter commits before moving focus to the
            // next one.
            focusNextPrevChild(false);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            commitKeys();
            focusNextPrevChild(true);
            break;
        // Other keys go to QFrame without being accepted, so the parent can still handle them.
        default:
            QFrame::keyPressEvent(event);
            return;
    }
    event->accept();
}

void TxKikanPanel16::keyReleaseEvent(QKeyEvent* event)
{
    // Releasing Shift ends a keyboard range, as releasing the button ends a mouse drag.
    if (event->key() == Qt::Key_Shift) {
        commitKeys();
    }
    QFrame::keyReleaseEvent(event);
}

void TxKikanPanel16::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    update();
}

void TxKikanPanel16::focusOutEvent(QFocusEvent* event)
{
    // A pending keyboard range is committed before focus leaves, so it is not lost.
    commitKeys();
    QFrame::focusOutEvent(event);
    update();
}

}  // namespace rendo::gui
