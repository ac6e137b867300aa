/*
 * Single-line text prompt dialog: the constructor lays out a prompt, an edit, a hint area and
 * OK/Cancel, which close with 1 and 2. prepare fills them, and the static ask runs a stack
 * instance modally, writing the text back only on OK.
 */
#include "selection/gui/TInputDlgBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace rendo::gui {

TInputDlgBox::TInputDlgBox(QWidget* parent) : TBSDI(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("lblPrompt"));
    m_prompt->setGeometry(12, 12, 376, 36);
    m_prompt->setWordWrap(true);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("txtInput"));
    m_edit->setGeometry(12, 52, 376, 24);
    auto* hints = new QPlainTextEdit(this);
    hints->setObjectName(QStringLiteral("HintArea"));
    hints->setGeometry(12, 86, 376, 44);
    hints->setReadOnly(true);
    hints->setFocusPolicy(Qt::NoFocus);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setGeometry(208, 140, 85, 28);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_cancel->setGeometry(303, 140, 85, 28);
    m_cancel->setAutoDefault(false);
    setFixedSize(400, 180);
    setHintArea(hints);
    connect(m_ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(2); });
    setInitOk(true);
}

void TInputDlgBox::prepare(const QString& title, const QString& prompt, const QString& text,
                           int maxLength, const QString& hint)
{
    setWindowTitle(title);
    m_prompt->setText(prompt);
    // The limit is set before the text, so an initial text longer than maxLength is cut to it by
    // QLineEdit.
    m_edit->setMaxLength(maxLength);
    m_edit->setText(text);
    m_edit->setToolTip(hint);
    // The hint appears both as a tooltip and, through hintText, in the hint area.
    hintArea()->setPlainText(hintText(hint));
}

QString TInputDlgBox::text() const
{
    return m_edit->text();
}

void TInputDlgBox::showEvent(QShowEvent* event)
{
    TBSDI::showEvent(event);
    PlaceDialog(2);
    m_edit->setFocus();
    // Selecting everything lets typing replace the given text.
    m_edit->selectAll();
}

bool TInputDlgBox::ask(QWidget* parent, const QString& title, const QString& prompt, QString& text,
                       int maxLength, const QString& hint)
{
    TInputDlgBox box(parent);
    box.prepare(title, prompt, text, maxLength, hint);
    // Cancel, Esc or closing the window leaves text as it was and returns false.
    if (box.exec() != 1) {
        return false;
    }
    text = box.text();
    return true;
}

}  // namespace rendo::gui
