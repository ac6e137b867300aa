/*
 * Builds and runs the general message box. The constructor creates ten line labels, an agreement
 * panel with its check box, and a bottom panel of three buttons, all positioned in 96-dpi units
 * scaled for the primary screen. apply() fills these from a TMessage2InfoRec and wires each shown
 * button to done() with its result. It also stacks the panels top to bottom, sizes the window and
 * centres it. apply() stores m_links and m_agreeMode, which eventFilter and updateFirstButton read
 * later. ShowMessageBox2 applies, runs exec(), and copies the check box state back into the
 * record.
 */
#include "common/gui/TMessageBox2.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <algorithm>

#include "common/gui/EnterPressesButton.h"

namespace rendo::gui {
namespace {

// One button choice: its caption and the value the dialog's done() receives when it is clicked.
struct ButtonKind {
    const char* caption;
    int result;
};

// In bit order of TMessage2InfoRec::Buttons.
constexpr ButtonKind kButtonKinds[] = {
    {"はい(&Y)", 6},     {"いいえ(&N)", 7},  {"OK(&O)", 1},     {"ｷｬﾝｾﾙ(&C)", 2},
    {"中断(&A)", 3},     {"再試行(&R)", 4},  {"無視(&I)", 5},   {"すべて(&A)", 8},
    {"すべていいえ", 9}, {"すべてはい", 10}, {"ヘルプ(&H)", 0},
};

// Default caption, button bits and icon for one Kind value, indexed by Kind.
struct KindLook {
    const char* caption;
    std::uint16_t buttons;
    QStyle::StandardPixmap icon;
};

constexpr KindLook kKinds[] = {
    {"警告", message2::Ok, QStyle::SP_MessageBoxWarning},
    {"エラー", message2::Ok, QStyle::SP_MessageBoxCritical},
    {"情報", message2::Ok, QStyle::SP_MessageBoxInformation},
    {"確認", message2::Ok | message2::Cancel, QStyle::SP_MessageBoxQuestion},
};

const KindLook& lookOf(int kind)
{
    // Clamping keeps out-of-range kinds inside the four entries: -1 reads entry 0, 7 reads entry
    // 3.
    return kKinds[std::clamp(kind, 0, 3)];
}

QColor colorOfRef(std::uint32_t color)
{
    // Same byte order as a COLORREF: low byte red, third byte blue.
    return QColor(static_cast<int>(color & 0xFFu), static_cast<int>((color >> 8) & 0xFFu),
                  static_cast<int>((color >> 16) & 0xFFu));
}

// Sizes are given for 96 dpi.
int scaled(int pixels)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The scale never drops below 1 and comes from the primary screen, not from the screen the
    // dialog is on. At 144 dpi it is 1.5, so scaled(32) gives 48.
    const qreal scale =
        screen != nullptr ? std::max<qreal>(1.0, screen->logicalDotsPerInch() / 96.0) : 1.0;
    return qRound(pixels * scale);
}

constexpr int kMessagePanelHeight = 265;
constexpr int kBottomPanelHeight = 48;
constexpr int kAgreePanelHeight = 30;
constexpr int kLabelLeft = 64;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 26;

void colourLabel(QLabel* label, const QColor& colour, bool underline)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    QFont font = label->font();
    font.setUnderline(underline);
    label->setFont(font);
}

}  // namespace

void InitMessage2InfoRec(int kind, TMessage2InfoRec& record)
{
    const KindLook& look = lookOf(kind);
    record = TMessage2InfoRec{};
    // Stores the clamped kind, so the record matches the look it got: kind 9 is stored as 3.
    record.Kind = static_cast<std::uint8_t>(std::clamp(kind, 0, 3));
    record.Caption = QString::fromUtf8(look.caption);
    record.Buttons = look.buttons;
}

TMessageBox2::TMessageBox2(QWidget* parent) : QDialog(parent)
{
    EnterPressesButton::install(this);
    setFont(QApplication::font("QMessageBox"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_messagePanel = new QWidget(this);
    m_icon = new QLabel(m_messagePanel);
    m_icon->setGeometry(scaled(16), scaled(24), scaled(32), scaled(32));
    for (std::size_t k = 0; k < m_lines.size(); ++k) {
        auto* label = new QLabel(m_messagePanel);
        // Rows start 24 below the panel top and are 24 apart, with the text at x 64, all scaled.
        // The filter lets eventFilter see clicks on link lines.
        label->move(scaled(kLabelLeft), scaled(24 + 24 * static_cast<int>(k)));
        label->setObjectName(QStringLiteral("Label%1").arg(k + 1));
        label->installEventFilter(this);
        m_lines[k] = label;
    }
    m_agreePanel = new QWidget(this);
    m_agree = new QCheckBox(m_agreePanel);
    m_agree->move(scaled(kLabelLeft), scaled(4));
    // clicked fires only on user clicks, not on setChecked, so apply() calls updateFirstButton
    // itself after setting the state.
    connect(m_agree, &QCheckBox::clicked, this, [this] { updateFirstButton(); });
    m_bottomPanel = new QWidget(this);
    for (auto& button : m_buttons) {
        button = new QPushButton(m_bottomPanel);
        button->resize(scaled(kButtonWidth), scaled(kButtonHeight));
        // With autoDefault off, moving focus between buttons does not move the default; apply()
        // makes the first shown button the default.
        button->setAutoDefault(false);
    }
}

void TMessageBox2::apply(const TMessage2InfoRec& record)
{
    int lineCount = 0;
    int rightmost = 0;
    for (std::size_t k = 0; k < m_lines.size(); ++k) {
        QLabel* label = m_lines[k];
        // record.Lines and m_lines both hold ten entries, so index k matches.
        const TMessage2Line& line = record.Lines[k];
        label->setText(line.Text);
        // The cursor is reset first, so a line that had a link in an earlier apply() loses the
        // pointing hand.
        label->setCursor(Qt::ArrowCursor);
        m_links[k] = line.Link;
        if (!line.Link.isEmpty()) {
            label->setCursor(Qt::PointingHandCursor);
            // Through colorOfRef, 0xFF0000 gives red 0, green 0, blue 255, so links show blue and
            // underlined.
            colourLabel(label, colorOfRef(0xFF0000u), true);
        } else {
            colourLabel(
                label,
                line.Color == 0 ? palette().color(QPalette::WindowText) : colorOfRef(line.Color),
                false);
        }
        // adjustSize() fits the label to its text, so its right edge gives the text width used for
        // the dialog width.
        label->adjustSize();
        if (!line.Text.isEmpty()) {
            ++lineCount;
        }
        rightmost = std::max(rightmost, label->geometry().right() + 1);
    }
    const KindLook& look = lookOf(record.Kind);
    const int iconSize = scaled(32);
    m_icon->setPixmap(style()->standardIcon(look.icon).pixmap(iconSize, iconSize));
    setWindowTitle(record.Caption);

    // At 96 dpi the width is at least 530; it grows only when a label's right edge plus 30 exceeds
    // that.
    const int width = std::max(rightmost + scaled(30), scaled(500) + scaled(30));
    const int shownRows = std::max(lineCount, 1);
    // Only non-empty lines count, with at least one row. At 96 dpi, 3 rows give 24 + 24 * 4 = 120.
    // From 9 rows on, the height is fixed at 265.
    const int messageHeight =
        shownRows >= 9 ? scaled(kMessagePanelHeight) : scaled(24 + 24 * (shownRows + 1));
    m_messagePanel->setGeometry(0, 0, width, messageHeight);

    m_agreeMode = record.AgreeMode;
    // A blank or whitespace-only caption hides the panel even when AgreeMode is set. The checked
    // state is still set in both branches, so agreeChecked() returns AgreeChecked when the box
    // stays hidden.
    const bool agreement = record.AgreeMode != 0 && !record.AgreeCaption.trimmed().isEmpty();
    m_agreePanel->setVisible(agreement);
    int top = messageHeight;
    if (agreement) {
        m_agree->setText(record.AgreeCaption);
        m_agree->setChecked(record.AgreeChecked);
        m_agree->adjustSize();
        m_agreePanel->setGeometry(0, top, width, scaled(kAgreePanelHeight));
        top += scaled(kAgreePanelHeight);
    } else {
        m_agree->setChecked(record.AgreeChecked);
    }
    m_bottomPanel->setGeometry(0, top, width, scaled(kBottomPanelHeight));

    std::size_t used = 0;
    // Bits are taken from low to high, so the buttons appear in bit order. Once three set bits are
    // found, further ones are ignored.
    for (std::size_t bit = 0; bit < std::size(kButtonKinds) && used < m_buttons.size(); ++bit) {
        if ((record.Buttons & (1u << bit)) == 0) {
            continue;
        }
        QPushButton* button = m_buttons[used++];
        button->setText(QString::fromUtf8(kButtonKinds[bit].caption));
        const int result = kButtonKinds[bit].result;
        // Drops the click connection from an earlier apply(), so one click cannot call done()
        // twice with different results.
        button->disconnect(this);
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    }
    const int centre = width / 2;
    const int buttonWidth = scaled(kButtonWidth);
    const int gap = scaled(10);
    const int buttonTop = (scaled(kBottomPanelHeight) - scaled(kButtonHeight)) / 2;
    std::array<int, 3> lefts{};
    // At 96 dpi with width 530 the centre is 265. One button goes at x 217. Two go at 159 and 275.
    // Three go at 111, 217 and 323. Each button is 11 below the panel top, (48 - 26) / 2.
    if (used == 1) {
        lefts[0] = centre - buttonWidth / 2;
    } else if (used == 2) {
        lefts[0] = centre - gap - buttonWidth;
        lefts[1] = centre + gap;
    } else if (used == 3) {
        lefts[1] = centre - buttonWidth / 2;
        lefts[0] = lefts[1] - gap - buttonWidth;
        lefts[2] = lefts[1] + buttonWidth + gap;
    }
    for (std::size_t k = 0; k < m_buttons.size(); ++k) {
        m_buttons[k]->setVisible(k < used);
        // Every button is re-enabled here; updateFirstButton then disables the first again where
        // the agreement is unchecked.
        m_buttons[k]->setEnabled(true);
        m_buttons[k]->move(lefts[k], buttonTop);
    }
    if (used > 0) {
        m_buttons[0]->setDefault(true);
        m_buttons[0]->setFocus();
    }
    if (agreement) {
        // Needed because setChecked above did not emit clicked.
        updateFirstButton();
    }
    setFixedSize(width, top + scaled(kBottomPanelHeight));
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
        QRect frame(QPoint(0, 0), size());
        // Centres on the primary screen's work area rather than over the owner.
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TMessageBox2::updateFirstButton()
{
    // isVisibleTo(this) checks the panel relative to the dialog, so the test holds in apply()
    // before the dialog itself is shown.
    if (m_agreeMode == 1 && m_agreePanel->isVisibleTo(this)) {
        m_buttons[0]->setEnabled(m_agree->isChecked());
    }
}

bool TMessageBox2::agreeChecked() const
{
    return m_agree->isChecked();
}

QString TMessageBox2::clipboardText() const
{
    // A line of 27 dashes frames the caption. All ten labels follow with CRLF line ends, so empty
    // lines copy as empty rows.
    const QString rule(27, QLatin1Char('-'));
    QString text = rule + QStringLiteral("\r\n") + windowTitle() + QStringLiteral("\r\n") + rule +
                   QStringLiteral("\r\n");
    for (const QLabel* label : m_lines) {
        text += label->text() + QStringLiteral("\r\n");
    }
    return text;
}

bool TMessageBox2::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        for (std::size_t k = 0; k < m_lines.size(); ++k) {
            // A click opens a line only when the line has a link. The line is then recoloured red
            // 0x80, green 0, blue 0x80, still underlined, and the event is consumed. Other clicks
            // pass on.
            if (watched == m_lines[k] && !m_links[k].isEmpty()) {
                QDesktopServices::openUrl(QUrl::fromUserInput(m_links[k]));
                colourLabel(m_lines[k], colorOfRef(0x800080u), true);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TMessageBox2::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        // Handled before QDialog sees the key, so the copy never reaches the default handling.
        QApplication::clipboard()->setText(clipboardText());
        return;
    }
    // Esc closes on release.
    if (event->key() == Qt::Key_Escape) {
        // Accepting and returning keeps QDialog's press handling from rejecting on the press;
        // keyReleaseEvent answers on the release instead.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMessageBox2::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        done(2);
        return;
    }
    QDialog::keyReleaseEvent(event);
}

int ShowMessageBox2(TMessage2InfoRec& record)
{
    TMessageBox2 box(QApplication::activeWindow());
    box.apply(record);
    const int result = box.exec();
    // Read after exec() returns; the box is still alive on the stack, so the user's last check
    // state reaches the caller.
    record.AgreeChecked = box.agreeChecked();
    return result;
}

}  // namespace rendo::gui
