/*
 * Builds a fixed-layout dialog that shows one data set's management and basic facts and lets the
 * user edit its list name, set the update lock, clear a stale status and run a rebuild. The
 * constructor creates every widget once. prepare reads the status through m_source, turns input
 * and status into m_contents with detailContentsOf, and display writes m_contents into the
 * widgets. execute runs its own event loop until finished and returns m_result, which only
 * okClicked and a successful rebuild fill. m_composing, set by the name field's input-method
 * events, holds back the F7 rebuild while text is being composed.
 */
#include "selection/gui/TDataSyosaiInfoBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include "common/TextHelpers.h"
#include "common/UserMessages.h"
#include "common/gui/TxAnimeProgressDialog.h"
#include "common/gui/WindowHelpers.h"
#include "selection/core/DetailRebuild.h"
#include "selection/core/TypedText.h"

namespace rendo::gui {
namespace {

// fromStdString reads the bytes as UTF-8.
QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// Left edge shared by the value labels, the name field and the update-lock box, so that they line
// up.
constexpr int kValueX = 120;

}  // namespace

TDataSyosaiInfoBox::TDataSyosaiInfoBox(TDM& module, std::unique_ptr<DetailDataSource> source,
                                       QWidget* parent)
    : TBSDI(parent), m_module(module), m_source(std::move(source))
{
    setWindowTitle(QStringLiteral("データの詳細情報"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // F1 to F7 start disabled, and only F7 (index 6) is ever connected and enabled. eventFilter
    // maps Key_F1..Key_F7 onto this array by index, so its order must follow the key order.
    for (int k = 0; k < 7; ++k) {
        auto* button = new QPushButton(QStringLiteral("F%1:").arg(k + 1), this);
        button->setObjectName(QStringLiteral("F%1").arg(k + 1));
        button->setGeometry(8 + k * 78, 8, 74, 28);
        button->setEnabled(false);
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        m_commands[static_cast<std::size_t>(k)] = button;
    }

    auto* management = new QGroupBox(QStringLiteral("管理情報"), this);
    management->setObjectName(QStringLiteral("GroupBox1"));
    management->setGeometry(8, 44, 544, 152);
    m_values.status = addRow(management, "データの状態:", 22);
    m_values.folder = addRow(management, "データフォルダ:", 44);
    m_values.folder->setObjectName(QStringLiteral("lblDataFolder"));
    // display shows or hides the icon together with the notice, from allDataNotice.
    m_noticeIcon = new QLabel(management);
    m_noticeIcon->setGeometry(16, 68, 16, 16);
    m_noticeIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    m_notice = new QLabel(QStringLiteral("現在、オペレータ毎のデータ選択は制限されていません。"),
                          management);
    m_notice->setObjectName(QStringLiteral("lblAllData"));
    m_notice->setGeometry(38, 66, 490, 20);
    m_notice->setStyleSheet(QStringLiteral("color: #0000ff; font-weight: bold;"));
    auto* updateCaption = new QLabel(QStringLiteral("データの更新:"), management);
    updateCaption->setGeometry(16, 92, 100, 20);
    m_updateLock = new QCheckBox(QStringLiteral("禁止する"), management);
    m_updateLock->setObjectName(QStringLiteral("cboxUpdateLock"));
    m_updateLock->setGeometry(kValueX, 90, 200, 24);
    m_updateLock->setToolTip(QStringLiteral(
        "データ更新の許可／禁止を設定します。|この項目にチェックを入れると、「データ選択」画面から"
        "古いバージョンのデータ（更新が必要なデータ）の選択を不可にします。\r\n※選択不可データはグ"
        "レー表示されます。"));
    m_clearState = new QCheckBox(QStringLiteral("データの状態をクリアする"), management);
    m_clearState->setObjectName(QStringLiteral("cboxClearState"));
    m_clearState->setGeometry(16, 118, 300, 24);
    m_clearState->setStyleSheet(QStringLiteral("color: #ff0000;"));
    m_clearState->setToolTip(QStringLiteral(
        "データ状態をクリアします。|"
        "「データ処理中にアプリケーションが異常終了した」等でデータが「使"
        "用中」になってしまった場合に、この項目にチェックを入れて［OK］を押すと次回よりデータの選択"
        "が可能となります。"));

    auto* basics = new QGroupBox(QStringLiteral("基本情報"), this);
    basics->setObjectName(QStringLiteral("GroupBox2"));
    basics->setGeometry(8, 204, 544, 272);
    // Each nextRow places its row at y and then moves y down 22, so rows fall at 22, 44, 66 and so
    // on.
    int y = 22;
    const auto nextRow = [&](const char* caption) {
        QLabel* value = addRow(basics, caption, y);
        y += 22;
        return value;
    };
    m_values.code = nextRow("コード:");
    m_values.dataKind = nextRow("データ区分:");
    m_values.company = nextRow("会社名:");
    m_values.kana = nextRow("フリガナ:");
    // The list-name row keeps its caption in m_rows but hides its value label; the line edit takes
    // its place. That row is at y=110 and y is already 132, so the 24-high edit goes to
    // 132-24=108.
    nextRow("データリスト名:")->hide();
    m_name = new QLineEdit(basics);
    m_name->setObjectName(QStringLiteral("txtListName"));
    m_name->setGeometry(kValueX, y - 24, 300, 24);
    m_name->installEventFilter(this);
    m_values.fiscalYear = nextRow("会計年度:");
    m_values.period = nextRow("会計期間:");
    m_values.personInCharge = nextRow("担当者コード:");
    m_values.departments = nextRow("部門管理:");
    m_values.branches = nextRow("本支店管理:");
    m_values.entries = nextRow("仕訳件数:");

    auto* hints = new QPlainTextEdit(this);
    hints->setObjectName(QStringLiteral("HintArea"));
    hints->setGeometry(8, 484, 354, 56);
    hints->setReadOnly(true);
    hints->setFocusPolicy(Qt::NoFocus);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setGeometry(372, 512, 85, 28);
    m_ok->setToolTip(
        QStringLiteral("内容を保存して画面を閉じます。|内容を保存して画面を閉じます。"));
    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_cancel->setGeometry(467, 512, 85, 28);
    m_cancel->setAutoDefault(false);
    m_cancel->setToolTip(QStringLiteral("画面を閉じます。|画面を閉じます。"));
    setFixedSize(560, 548);
    setHintArea(hints);

    connect(m_commands[6], &QPushButton::clicked, this, [this] { rebuildClicked(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(2); });
    // Gives every child existing at this point the box's filter, so function keys pressed in any
    // of them reach eventFilter; a child created later would not get it.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
    setInitOk(true);
}

TDataSyosaiInfoBox::~TDataSyosaiInfoBox() = default;

// The caption text is stored in m_rows now, before any later rewording of the captions, so valueOf
// still finds a label by its designed caption.
QLabel* TDataSyosaiInfoBox::addRow(QWidget* group, const char* caption, int y)
{
    auto* label = new QLabel(QString::fromUtf8(caption), group);
    label->setGeometry(16, y, 100, 20);
    auto* value = new QLabel(group);
    value->setGeometry(kValueX, y, 410, 20);
    m_rows.append(qMakePair(label->text(), value));
    return value;
}

// Linear search; returns the first match, or nullptr for an unknown caption.
QLabel* TDataSyosaiInfoBox::valueOf(const QString& caption) const
{
    for (const auto& row : m_rows) {
        if (row.first == caption) {
            return row.second;
        }
    }
    return nullptr;
}

void TDataSyosaiInfoBox::prepare(const DetailBoxInput& input)
{
    m_input = input;
    // Each prepare starts a fresh result that carries only the incoming update lock, so a box that
    // is cancelled hands back the caller's lock unchanged.
    m_result = DetailBoxResult{};
    m_result.updateLock = input.updateLock;
    TDataInfomationRec status;
    // The read flag goes to detailContentsOf, so contents are built even when the status cannot be
    // read. m_status is kept for rebuildDatabase.
    const bool read = m_source->readStatus(input.dataPath, status);
    m_status = status.Status;
    m_contents = detailContentsOf(input, status, read, m_source->statusName(status.Status),
                                  DetailEnvironment::current());
    display();
}

DetailBoxResult TDataSyosaiInfoBox::execute(const DetailBoxInput& input)
{
    prepare(input);
    // A loop of its own: the dialog's own loop ends whenever the box hides,
    // and the box hides under the busy dialog of a rebuild.
    QEventLoop loop;
    // If finished fires during show(), the loop would never be quit, so closed skips exec.
    bool closed = false;
    const QMetaObject::Connection ends = connect(this, &QDialog::finished, &loop, [&] {
        closed = true;
        loop.quit();
    });
    setWindowModality(Qt::ApplicationModal);
    show();
    if (!closed) {
        loop.exec(QEventLoop::DialogExec);
    }
    // Disconnected so that a later finished cannot reach the locals of this finished call.
    disconnect(ends);
    return m_result;
}

void TDataSyosaiInfoBox::display()
{
    const DetailContents& c = m_contents;
    // Values shown again after the first show take the wording the captions
    // took then.
    const auto shown = [this](const std::string& text) {
        return medicalWorded() ? medicalWording(qs(text)) : qs(text);
    };
    m_values.status->setText(shown(c.statusText));
    m_values.folder->setText(qs(c.dataFolder));
    m_values.folder->setToolTip(qs(c.dataFolderHint));
    m_notice->setVisible(c.allDataNotice);
    m_noticeIcon->setVisible(c.allDataNotice);
    m_updateLock->setChecked(c.updateLocked);
    // Always unchecked here, so a re-prepare after a rebuild drops the user's tick.
    m_clearState->setChecked(false);
    m_clearState->setVisible(c.clearStateOffered);

    // Pairs each basic-information label with its field so that one loop fills them all; a new row
    // needs an entry here too.
    const std::pair<QLabel*, const std::string*> values[] = {
        {m_values.code, &c.code},
        {m_values.dataKind, &c.dataKind},
        {m_values.company, &c.companyName},
        {m_values.kana, &c.kana},
        {m_values.fiscalYear, &c.fiscalYear},
        {m_values.period, &c.period},
        {m_values.personInCharge, &c.personInCharge},
        {m_values.departments, &c.departments},
        {m_values.branches, &c.branches},
        {m_values.entries, &c.entries},
    };
    for (const auto& [label, value] : values) {
        label->setText(shown(*value));
    }

    m_name->setText(qs(c.listName));
    m_name->setToolTip(qs(c.nameHint));
    // A read-only name is drawn without a frame and in the window colour, takes focus only by
    // click, and also disables the update lock.
    m_name->setReadOnly(c.nameReadOnly);
    m_name->setFrame(!c.nameReadOnly);
    m_name->setFocusPolicy(c.nameReadOnly ? Qt::ClickFocus : Qt::StrongFocus);
    QPalette palette = m_name->palette();
    palette.setColor(QPalette::Base, c.nameReadOnly ? this->palette().color(QPalette::Window)
                                                    : this->palette().color(QPalette::Base));
    m_name->setPalette(palette);
    m_updateLock->setEnabled(!c.nameReadOnly);
    m_ok->setVisible(c.okVisible);
    // A hidden OK is also not the default button, and okClicked returns at once while it is
    // hidden.
    m_ok->setDefault(c.okVisible);
    updateRebuildButton();
}

void TDataSyosaiInfoBox::updateRebuildButton()
{
    QPushButton* f7 = m_commands[6];
    // Rebuild is offered only when the contents allow it and no input-method composition is
    // pending in the name field.
    const bool offered = m_contents.rebuildOffered && !m_composing;
    f7->setText(offered ? QStringLiteral("F7:再構築") : QStringLiteral("F7:"));
    f7->setEnabled(offered);
}

void TDataSyosaiInfoBox::showEvent(QShowEvent* event)
{
    TBSDI::showEvent(event);
    PlaceDialog(2);
    if (m_contents.nameReadOnly) {
        m_cancel->setFocus();
    } else {
        m_name->setFocus();
    }
}

void TDataSyosaiInfoBox::rebuildClicked()
{
    // Returns at once while F7 is disabled, for example during composition.
    if (!m_commands[6]->isEnabled()) {
        return;
    }
    // progress lives here, and the hooks capture it by reference, so they may run only inside the
    // rebuildDatabase call below. showProgress hides the box, waiting pumps events without user
    // input so the animation runs, and closeProgress flushes pending input from both windows
    // before showing the box again.
    std::unique_ptr<TxAnimeProgressDialog> progress;
    RebuildHooks hooks;
    hooks.showProgress = [this, &progress] {
        progress = std::make_unique<TxAnimeProgressDialog>(
            QStringLiteral("再構築中"), QStringLiteral("再構築中、しばらくお待ちください…"), this);
        hide();
        progress->start();
    };
    hooks.waiting = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    hooks.closeProgress = [this, &progress] {
        flushInputMessages(this);
        if (progress) {
            flushInputMessages(progress.get());
            progress->finish();
        }
        show();
    };
    if (rebuildDatabase(m_module, *m_source, m_input, m_status, hooks)) {
        // prepare rereads the status and display resets the widgets, so the lock and the name the
        // user entered are saved first and restored afterwards. rebuilt is set after prepare,
        // because prepare clears m_result.
        const int updateLock = m_updateLock->isChecked() ? 1 : 0;
        const QString name = m_name->text();
        prepare(m_input);
        m_updateLock->setChecked(updateLock == 1);
        m_name->setText(name);
        m_result.rebuilt = true;
    }
}

void TDataSyosaiInfoBox::okClicked()
{
    if (!m_ok->isVisible()) {
        return;
    }
    // A name that is blank after trimming is refused. On OK the name is filled with
    // m_contents.shougou, but the box stays open either way so the user can confirm.
    if (TrimAll(m_name->text().toStdString()).empty()) {
        if (showMessage(MessageKind::Confirmation,
                        "データリスト名が入力されていません。会社名を設定しますか？",
                        MessageButtons::OkCancel) == MessageResult::Ok) {
            m_name->setText(qs(m_contents.shougou));
        }
        m_name->setFocus();
        return;
    }
    // The company database, the data list and the information file keep
    // the name in CP932.
    if (const std::string refusal = cp932Refusal("データリスト名", m_name->text().toStdString());
        !refusal.empty()) {
        showMessage(MessageKind::Information, refusal);
        m_name->setFocus();
        return;
    }
    // The result is written only after both checks pass. clearState counts only when it is
    // offered, so a checked but hidden box is ignored.
    m_result.accepted = true;
    m_result.name = m_name->text().toStdString();
    m_result.clearState = m_contents.clearStateOffered && m_clearState->isChecked();
    m_result.updateLock = m_updateLock->isChecked() ? 1 : 0;
    // Result 1 emits finished, which ends the loop in execute.
    done(1);
}

bool TDataSyosaiInfoBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_name && event->type() == QEvent::InputMethod) {
        // Composition means a non-empty preedit string; the F7 button is refreshed only when that
        // state changes.
        const bool composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        if (composing != m_composing) {
            m_composing = composing;
            updateRebuildButton();
        }
    }
    // The name field keeps the release of Esc from the dialog.
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_name && key->key() == Qt::Key_Escape &&
            key->modifiers() == Qt::NoModifier) {
            // reject is done(2), the same as Cancel.
            reject();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier) {
            const int k = key->key();
            // Without modifiers, F1 to F7 click their button if it is enabled and are consumed
            // either way; for example F7 gives index 6, the rebuild. F8 and F12 are also consumed
            // so they do nothing here.
            if (k >= Qt::Key_F1 && k <= Qt::Key_F7) {
                QPushButton* button = m_commands[static_cast<std::size_t>(k - Qt::Key_F1)];
                if (button->isEnabled()) {
                    button->click();
                }
                return true;
            }
            if (k == Qt::Key_F8 || k == Qt::Key_F12) {
                return true;
            }
        }
    }
    // All other events go to the base dialog.
    return TBSDI::eventFilter(watched, event);
}

}  // namespace rendo::gui
