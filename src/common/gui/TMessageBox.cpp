/*
 * Builds and runs a fixed-width warning dialog. The constructor creates the icon, main label,
 * read-only detail area, check box and two buttons once. apply() then fills them from a
 * TMessageBoxInfoRec, shows or hides the optional parts, lays out the rows, fixes the size and
 * places the window. The "requiresAgreement" property is set by apply() and read by the check
 * box's toggled handler. ShowMessageBox runs the three steps in order and returns the exec()
 * result: 1 from OK, m_cancelResult from the cancel button, and 2 from reject().
 */
#include "common/gui/TMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "common/gui/EnterPressesButton.h"
#include "common/gui/Fonts.h"
#include "common/gui/WindowHelpers.h"

namespace rendo::gui {
namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 300;
constexpr int kDetailsHeight = 150;

// Reads the low byte as red, the next as green and the third as blue, ignoring the top byte:
// 0x00336699 gives red 0x99, green 0x66, blue 0x33.
QColor fromColorRef(std::uint32_t color)
{
    return QColor(static_cast<int>(color & 0xFFu), static_cast<int>((color >> 8) & 0xFFu),
                  static_cast<int>((color >> 16) & 0xFFu));
}

}  // namespace

void InitMessageBoxInfoRec(TMessageBoxInfoRec& record)
{
    // Resets every field to its member initializer: Style 0, Position 0, TextColor 0x0000FF, and
    // empty strings and list.
    record = TMessageBoxInfoRec{};
}

TMessageBox::TMessageBox(QWidget* parent) : QDialog(parent)
{
    setFont(baseFont());
    EnterPressesButton::install(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_icon = new QLabel(this);
    m_icon->setGeometry(16, 16, 32, 32);
    // Set only here, so every box shows the warning icon whatever Style it has.
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    m_main = new QLabel(this);
    m_main->setObjectName(QStringLiteral("lblMain"));
    m_main->setGeometry(60, 16, kWidth - 76, 64);
    m_main->setWordWrap(true);
    m_main->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_details = new QPlainTextEdit(this);
    m_details->setObjectName(QStringLiteral("MessageArea"));
    m_details->setReadOnly(true);
    m_details->setGeometry(16, 88, kWidth - 32, kDetailsHeight);
    m_agree = new QCheckBox(this);
    m_agree->setObjectName(QStringLiteral("cboxAgree"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    connect(m_ok, &QPushButton::clicked, this, [this] { done(1); });
    // m_cancelResult comes from apply(): 1 in the single-button style, otherwise 2.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(m_cancelResult); });
    connect(m_agree, &QCheckBox::toggled, this, [this](bool checked) {
        // The property is read at toggle time, so in style 3 the check box leaves OK's enabled
        // state alone.
        if (m_agree->property("requiresAgreement").toBool()) {
            m_ok->setEnabled(checked);
        }
    });
}

void TMessageBox::apply(const TMessageBoxInfoRec& record)
{
    setWindowTitle(record.Caption);
    // Each carriage return becomes a newline, so "a\r\nb" shows as "a\n\nb", with a blank line
    // between.
    m_main->setText(QString(record.Text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    QPalette palette = m_main->palette();
    palette.setColor(QPalette::WindowText, fromColorRef(record.TextColor));
    m_main->setPalette(palette);

    // In style 1 OK is hidden and the cancel button is relabelled "OK" and returns 1, so a click
    // always answers 1; Esc still answers 2.
    const bool single = record.Style == 1;
    m_ok->setVisible(!single);
    m_cancel->setText(single ? QStringLiteral("OK") : QStringLiteral("キャンセル"));
    m_cancelResult = single ? 1 : 2;

    int height = kHeight;
    const bool details = !record.Details.isEmpty();
    m_details->setVisible(details);
    m_details->setPlainText(record.Details.join(QLatin1Char('\n')));
    // Without details the dialog is 300 - 150 = 150 high.
    if (!details) {
        height -= kDetailsHeight;
    }
    const bool checkBox = record.Style == 2 || record.Style == 3;
    // With details the check box sits 8 below the detail area, 88 + 150 + 8 = 246; without them it
    // takes the detail area's top, 88.
    const int agreeTop = details ? 88 + kDetailsHeight + 8 : 88;
    m_agree->setVisible(checkBox);
    m_agree->setText(record.CheckCaption);
    m_agree->setChecked(false);
    m_agree->setProperty("requiresAgreement", record.Style == 2);
    m_agree->setGeometry(16, agreeTop, kWidth - 32, 22);
    // Style 2 starts with OK disabled because the check box was just unchecked. The toggled
    // handler re-enables OK on checking. Every other style enables OK here.
    m_ok->setEnabled(record.Style != 2);

    const int buttonTop = height - 40;
    // Cancel sits at x 480 - 16 - 90 = 374, and OK 10 to its left at 274. Both sit 40 above the
    // bottom: y 260 with details, 110 without.
    m_cancel->setGeometry(kWidth - 16 - 90, buttonTop, 90, 26);
    m_ok->setGeometry(kWidth - 16 - 90 - 10 - 90, buttonTop, 90, 26);
    setFixedSize(kWidth, height);
    m_cancel->setDefault(true);
    m_cancel->setFocus();

    QRect frame(QPoint(0, 0), size());
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    // Position 0 centres over the owner's top-level window only while it is visible. Otherwise the
    // box centres on the work area, and keptInside then pulls it onto the screen.
    if (record.Position == 0 && owner != nullptr && owner->isVisible()) {
        frame.moveCenter(owner->frameGeometry().center());
    } else {
        frame.moveCenter(workArea(this).center());
    }
    move(keptInside(frame, workArea(this)).topLeft());
}

int ShowMessageBox(const TMessageBoxInfoRec& record)
{
    // The active window may be null. The box then has no owner and apply() centres it on the work
    // area.
    TMessageBox box(QApplication::activeWindow());
    box.apply(record);
    return box.exec();
}

}  // namespace rendo::gui
