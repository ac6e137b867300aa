/*
 * Implements the base dialog of the data-selection family. The constructor sets the base font,
 * installs EnterPressesButton and follows focus to fill the hint memo. The first show applies the
 * display font, the medical wording and a proportional rescale of hand-placed controls. Every show
 * then checks initOk, which a descendant must set before the dialog is shown. Escape closes the
 * dialog on release, and closing shows a wait cursor.
 */
#include "common/gui/TBSDI.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPalette>
#include <QPlainTextEdit>
#include <QShowEvent>

#include "common/UserMessages.h"
#include "common/gui/EnterPressesButton.h"
#include "common/gui/Fonts.h"
#include "common/gui/WindowHelpers.h"
#include "common/gui/WindowLook.h"

namespace rendo::gui {

QString medicalWording(const QString& text)
{
    QString worded = text;
    // The longer phrase is replaced first; otherwise "本・支店" would become "本・施設" instead of a
    // single "施設".
    worded.replace(QStringLiteral("本・支店"), QStringLiteral("施設"));
    worded.replace(QStringLiteral("支店"), QStringLiteral("施設"));
    return worded;
}

QString hintText(const QString& hint)
{
    const auto bar = hint.indexOf(QLatin1Char('|'));
    // Only the first "|" splits: "Name|Enter the name" gives "Enter the name", and a hint without
    // "|" is shown whole.
    return bar < 0 ? hint : hint.mid(bar + 1);
}

TBSDI::TBSDI(QWidget* parent) : QDialog(parent)
{
    setFont(baseFont());
    EnterPressesButton::install(this);
    // With this dialog as the context the connection ends with it, and only focus moving to its
    // own descendants changes the hint.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && isAncestorOf(now)) {
            showHintOf(now);
        }
    });
}

void TBSDI::showHintOf(QWidget* widget)
{
    // A dialog without a hint memo ignores focus changes.
    if (m_hintArea != nullptr) {
        m_hintArea->setPlainText(hintText(widget->toolTip()));
    }
}

void TBSDI::PlaceDialog(int mode)
{
    // Once positioning is no longer pending, a frame already inside the work area is left where it
    // is.
    if (!m_positioningPending && keptInside(frameGeometry(), workArea(this)) == frameGeometry()) {
        return;
    }
    placeDialog(this, mode, parentWidget() != nullptr ? parentWidget()->window() : nullptr);
}

void TBSDI::ApplyGridColors(QAbstractItemView* grid, int mode)
{
    const WindowLook look = currentWindowLook();
    QPalette palette = grid->palette();
    if (mode == 1) {
        palette.setColor(QPalette::Base, look.colour("ClientColor", 0xFFFFFF));
        palette.setColor(QPalette::Text, look.colour("ForeColor", 0x000000));
    } else {
        palette.setColor(QPalette::Base, look.colour("ClientColor2", 0xE1F0FF));
        palette.setColor(QPalette::Text, QColor(0x40, 0x40, 0x40));
    }
    grid->setPalette(palette);
}

namespace {

int fontPoints(const QFont& font)
{
    // A pixel-sized font is converted at 96 dpi: 13 px gives 9.75, rounded to 10 points.
    return font.pixelSize() > 0 ? qRound(font.pixelSize() * 72.0 / 96.0)
                                : qRound(font.pointSizeF());
}

}  // namespace

int fontScalePercent(const QFont& base, const QFont& display)
{
    const int basePoints = fontPoints(base);
    // With a 10-point base and a 12-point display font the scale is 120%; a base of 0 points gives
    // 100.
    return basePoints > 0 ? qRound(100.0 * fontPoints(display) / basePoints) : 100;
}

void TBSDI::firstShow()
{
    // The percentage is computed before setFont, which does not change the fonts it compares.
    const int percent = fontScalePercent(baseFont(), displayFont());
    setFont(displayFont());
    m_medicalWorded = currentWindowLook().medicalCorp;
    if (m_medicalWorded) {
        for (QLabel* label : findChildren<QLabel*>()) {
            label->setText(medicalWording(label->text()));
        }
    }
    // At 100% the design geometry stays unchanged.
    if (percent == 100) {
        return;
    }
    const auto scale = [percent](int value) { return qRound(value * percent / 100.0); };
    // Controls placed by hand keep their design proportions; laid-out ones
    // follow their layout.
    for (QWidget* child : findChildren<QWidget*>()) {
        const QWidget* parent = child->parentWidget();
        // Windows and children of a layout are skipped, since only hand-placed controls keep their
        // coordinates.
        if (child->isWindow() || parent == nullptr || parent->layout() != nullptr) {
            continue;
        }
        const QRect design = child->geometry();
        child->setGeometry(scale(design.x()), scale(design.y()), scale(design.width()),
                           scale(design.height()));
    }
    // A fixed-size dialog stays fixed at the scaled size; a resizable one is only resized.
    if (minimumSize() == maximumSize()) {
        setFixedSize(scale(width()), scale(height()));
    } else {
        resize(scale(width()), scale(height()));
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
    // Checked on every show: a descendant that never called setInitOk(true) shows an error and is
    // rejected.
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
        // The press is consumed, so QDialog does not reject on press; keyReleaseEvent closes
        // instead.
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
    // Every release is recorded, including the Escape that closed the dialog.
    m_lastKey = event->key();
    QDialog::keyReleaseEvent(event);
}

void TBSDI::closeEvent(QCloseEvent* event)
{
    // The wait cursor stays up while the close is handled and is restored afterwards.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QDialog::closeEvent(event);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    QApplication::restoreOverrideCursor();
}

}  // namespace rendo::gui
