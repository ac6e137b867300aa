/*
 * Shows the core's messages as Qt dialogs. Plain messages use a QMessageBox with the kind's icon,
 * mapped buttons, Japanese button captions and unwrapped lines. Framed messages fill a
 * TMessage2InfoRec line by line for TMessageBox2. Detailed messages fill a TMessageBoxInfoRec for
 * ShowMessageBox. Each box is modal over the given parent, else over the active window, and the
 * button it returns is mapped back to a MessageResult.
 */
#include "common/gui/QtUserMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <algorithm>

#include "common/gui/TMessageBox.h"
#include "common/gui/TMessageBox2.h"

namespace rendo::gui {
namespace {

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
        case MessageKind::Warning:
            return QMessageBox::Warning;
        case MessageKind::Error:
            return QMessageBox::Critical;
        case MessageKind::Information:
            return QMessageBox::Information;
        case MessageKind::Confirmation:
            return QMessageBox::Question;
    }
    // Reached only for a value outside the enumeration.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons buttonsOf(MessageButtons buttons)
{
    switch (buttons) {
        case MessageButtons::Ok:
            return QMessageBox::Ok;
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::Yes:
            return QMessageBox::Yes;
    }
    return QMessageBox::Ok;
}

MessageResult resultOf(int button)
{
    switch (button) {
        case QMessageBox::Cancel:
            return MessageResult::Cancel;
        case QMessageBox::Yes:
            return MessageResult::Yes;
        case QMessageBox::No:
            return MessageResult::No;
        default:
            // Ok and any button not listed answer Ok.
            return MessageResult::Ok;
    }
}

// The system's texts break lines with a lone "\r".
QString displayText(std::string_view text)
{
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // "\r\n" is replaced first so it becomes one break: "a\r\nb" gives "a\nb", not "a\n\nb".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

// Without a loaded translation the buttons would read "Yes" and "No".
void japaneseCaptions(QMessageBox& box)
{
    const struct {
        QMessageBox::StandardButton button;
        const char* caption;
    } captions[] = {
        {QMessageBox::Ok, "OK"},
        {QMessageBox::Cancel, "キャンセル"},
        {QMessageBox::Yes, "はい(&Y)"},
        {QMessageBox::No, "いいえ(&N)"},
    };
    for (const auto& c : captions) {
        // button() returns null for buttons not in the box's set, so only the buttons shown are
        // renamed.
        if (QAbstractButton* button = box.button(c.button)) {
            button->setText(QString::fromUtf8(c.caption));
        }
    }
}

// The system breaks its lines itself: a line is not wrapped again.
void keepLinesWhole(QMessageBox& box)
{
    // The label is looked up by the object name Qt gives it inside QMessageBox; if it is not
    // found, the box keeps its own wrapping.
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label == nullptr) {
        return;
    }
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& line : box.text().split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    // The minimum width is the widest line plus one average character, so no line of the text
    // needs wrapping.
    label->setMinimumWidth(widest + metrics.averageCharWidth());
}

}  // namespace

QtUserMessages::QtUserMessages(QWidget* parent) : m_parent(parent) {}

MessageResult QtUserMessages::show(MessageKind kind, std::string_view text, MessageButtons buttons,
                                   std::string_view caption)
{
    // With no parent given, the box is modal over whichever window is active at this moment.
    QWidget* parent = m_parent != nullptr ? m_parent : QApplication::activeWindow();
    const QString title =
        caption.empty() ? QApplication::applicationDisplayName()
                        : QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
    QMessageBox box(iconOf(kind), title, displayText(text), buttonsOf(buttons), parent);
    // Cancel and No are the answers that change nothing.
    if (buttons == MessageButtons::OkCancel) {
        box.setEscapeButton(QMessageBox::Cancel);
    } else if (buttons == MessageButtons::YesNo) {
        box.setEscapeButton(QMessageBox::No);
    }
    japaneseCaptions(box);
    keepLinesWhole(box);
    return resultOf(box.exec());
}

void QtUserMessages::showDetailed(MessageKind, std::string_view caption, std::string_view mainText,
                                  const std::vector<std::string>& details)
{
    TMessageBoxInfoRec record;
    InitMessageBoxInfoRec(record);
    record.Style = 1;
    record.Caption = QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
    record.Text = QString::fromUtf8(mainText.data(), static_cast<qsizetype>(mainText.size()));
    record.TextColor = 0x0000FFu;
    for (const std::string& line : details) {
        record.Details << QString::fromStdString(line);
    }
    ShowMessageBox(record);
}

MessageResult QtUserMessages::showFramed(MessageKind kind, std::string_view text,
                                         MessageButtons buttons, std::string_view caption)
{
    TMessage2InfoRec record;
    // The kind is passed as its position in the enumeration, from 0 for Warning to 3 for
    // Confirmation.
    InitMessage2InfoRec(static_cast<int>(kind), record);
    if (!caption.empty()) {
        record.Caption = QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
    }
    switch (buttons) {
        case MessageButtons::Ok:
            record.Buttons = message2::Ok;
            break;
        case MessageButtons::OkCancel:
            record.Buttons = message2::Ok | message2::Cancel;
            break;
        case MessageButtons::YesNo:
            record.Buttons = message2::Yes | message2::No;
            break;
        case MessageButtons::Yes:
            record.Buttons = message2::Yes;
            break;
    }
    // Lines beyond the record's slots are dropped: with ten slots, a twelve-line text shows its
    // first ten.
    const QStringList lines = displayText(text).split(QLatin1Char('\n'));
    for (qsizetype k = 0; k < lines.size() && k < static_cast<qsizetype>(record.Lines.size());
         ++k) {
        record.Lines[static_cast<std::size_t>(k)].Text = lines[k];
    }
    TMessageBox2 box(m_parent != nullptr ? m_parent : QApplication::activeWindow());
    box.apply(record);
    // 1, 6 and 7 are the same numbers MessageResult uses; any other return value counts as Cancel.
    switch (box.exec()) {
        case 1:
            return MessageResult::Ok;
        case 6:
            return MessageResult::Yes;
        case 7:
            return MessageResult::No;
        default:
            return MessageResult::Cancel;
    }
}

}  // namespace rendo::gui
