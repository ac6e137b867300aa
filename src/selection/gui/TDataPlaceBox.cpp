/*
 * Shows the data places held by a DataPlaceEditor in a read-only grid. The F2, F3 and F5 buttons
 * and keys, and the two move buttons, become calls on that editor. DataPlaceModel reads the
 * editor's rows through a reference, so after every editor call refresh() resets the model,
 * selects a row clamped into range and asks the editor which buttons apply to that row. The editor
 * works on the store the box owns. prepare() must open the editor before the grid can show
 * anything, and execute() runs prepare() and then the modal loop.
 */
#include "selection/gui/TDataPlaceBox.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "database/TDM.h"
#include "selection/gui/TInputDlgBox.h"

namespace rendo::gui {

// The places as the grid shows them: position, name and folder, the
// place's number in the (hidden) row header.
class DataPlaceModel final : public QAbstractTableModel {
public:
    // Keeps a reference to the editor, not a copy, and reads its rows again on every call. The
    // editor must therefore live as long as the model.
    explicit DataPlaceModel(const DataPlaceEditor& editor, QObject* parent)
        : QAbstractTableModel(parent), m_editor(editor)
    {
    }

    // The rows have already changed inside the editor, so there is nothing to insert or remove
    // here. A full reset makes the view query every count and cell again, but it also drops the
    // view's current index, which is why refresh() sets it again.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // Flat table: only the invisible root has rows.
        return parent.isValid() ? 0 : m_editor.rowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        // Three columns, matching the three captions in headerData.
        return parent.isValid() ? 0 : 3;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole) {
            return {};
        }
        // The view only passes indexes below rowCount(), so the cast stays inside the editor's
        // rows.
        const TDataPlaceEntry& place = m_editor.rows()[static_cast<std::size_t>(index.row())];
        switch (index.column()) {
            case 0:
                // The shown number is the 1-based position, not the place's record number: row 0
                // shows 1.
                return index.row() + 1;
            case 1:
                return QString::fromStdString(place.NAME);
            // Column 2, the folder path.
            default:
                return QString::fromStdString(place.PATH);
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole) {
            return {};
        }
        // The hidden vertical header carries each place's REC. Sections outside the rows get no
        // value.
        if (orientation == Qt::Vertical) {
            if (section < 0 || section >= m_editor.rowCount()) {
                return {};
            }
            return m_editor.rows()[static_cast<std::size_t>(section)].REC;
        }
        // The captions are in column order, and sections outside 0–2 get an empty QVariant.
        static const char* const captions[] = {"No", "名称", "フォルダパス"};
        return section >= 0 && section < 3 ? QString::fromUtf8(captions[section]) : QVariant();
    }

private:
    const DataPlaceEditor& m_editor;
};

namespace {

// Every command button sits in one row at y 8 with size 104×28. Without focus and without
// auto-default, the grid keeps the keyboard and Enter never presses a button.
QPushButton* commandButton(QWidget* parent, const char* name, const char* caption, int x)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(x, 8, 104, 28);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

// m_store is declared before m_editor, so the store already exists when the editor is built on it.
// The editor also receives the module's file operations and the current server mode.
TDataPlaceBox::TDataPlaceBox(TDM& module, std::unique_ptr<DataPlaceStore> store, QWidget* parent)
    : TBSDI(parent),
      m_store(std::move(store)),
      m_editor(*m_store, module.fileOps(), ApplicationState().ServerMode)
{
    setWindowTitle(QStringLiteral("データの場所の設定"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The array indices 0–5 stand for F1, F2, F3, F5, F6 and F7, following the header accessors.
    // updateButtons() and the click connections address the buttons by these indices.
    m_buttons[0] = commandButton(this, "F1", "F1:ヘルプ", 8);
    m_buttons[1] = commandButton(this, "F2", "F2:新規作成", 120);
    m_buttons[2] = commandButton(this, "F3", "F3:名称変更", 232);
    m_buttons[3] = commandButton(this, "F5", "F5:削除", 344);
    m_buttons[4] = commandButton(this, "F6", "上へ", 467);
    m_buttons[5] = commandButton(this, "F7", "下へ", 579);

    // Built after m_editor, so the model's reference is bound to a constructed editor.
    m_model = new DataPlaceModel(m_editor, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("PerfectGrid1"));
    m_grid->setGeometry(8, 44, 675, 300);
    m_grid->setModel(m_model);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setColumnWidth(0, 40);
    m_grid->setColumnWidth(1, 230);
    m_grid->setColumnWidth(2, 230);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto* hints = new QPlainTextEdit(this);
    hints->setObjectName(QStringLiteral("HintArea"));
    hints->setGeometry(8, 352, 480, 77);
    hints->setReadOnly(true);
    hints->setFocusPolicy(Qt::NoFocus);

    m_ok = new QPushButton(QStringLiteral("閉じる"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setGeometry(503, 401, 85, 28);
    m_ok->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setGeometry(598, 401, 85, 28);
    m_cancel->setAutoDefault(false);
    setFixedSize(691, 437);
    setHintArea(hints);

    // The selection model exists only after setModel(), so this connection has to follow it.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { updateButtons(); });
    connect(m_buttons[1], &QPushButton::clicked, this, [this] { createClicked(); });
    connect(m_buttons[2], &QPushButton::clicked, this, [this] { renameClicked(); });
    connect(m_buttons[3], &QPushButton::clicked, this, [this] { removeClicked(); });
    connect(m_buttons[4], &QPushButton::clicked, this, [this] { moveClicked(-1); });
    connect(m_buttons[5], &QPushButton::clicked, this, [this] { moveClicked(+1); });
    // Both exits only close: 1 for "閉じる", 2 for "キャンセル". execute() passes the code on.
    connect(m_ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(2); });
    // Only the children that exist at this point get the filter. Function keys are then caught
    // whichever of these widgets has the focus.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
    setInitOk(true);
}

TDataPlaceBox::~TDataPlaceBox() = default;

void TDataPlaceBox::prepare()
{
    // The grid's tooltip is built from the profile and the OEM flag. showEvent() later copies it
    // into the hint area.
    m_grid->setToolTip(QString::fromStdString(
        DataPlaceEditor::gridHint(ApplicationProfile(), ApplicationState().OemFlag)));
    m_ok->setToolTip(
        QStringLiteral("内容を保存して画面を閉じます。|内容を保存して画面を閉じます。"));
    m_cancel->setToolTip(QStringLiteral("画面を閉じます。|画面を閉じます。"));
    // The editor must be opened before refresh() reads its rows.
    m_editor.open();
    // Starts on the row of the server's current data place. refresh() clamps any value below 0 or
    // past the end into range.
    refresh(m_editor.rowOfPlace(ApplicationState().ServerDataPlace));
}

int TDataPlaceBox::execute()
{
    prepare();
    // Returns the code given to done(): 1, or 2 for cancel and Esc.
    return exec();
}

void TDataPlaceBox::showEvent(QShowEvent* event)
{
    TBSDI::showEvent(event);
    PlaceDialog(2);
    m_grid->setFocus();
    // The hint area shows the text derived from the grid's tooltip, since the grid takes the focus
    // first.
    hintArea()->setPlainText(hintText(m_grid->toolTip()));
}

int TDataPlaceBox::currentRow() const
{
    // -1 when there is no current index, for example in an empty list. The editor's buttons()
    // receives that -1 as is.
    return m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
}

void TDataPlaceBox::refresh(int current)
{
    // The reset drops the current index, so it is set again below.
    m_model->reload();
    if (m_editor.rowCount() > 0) {
        // Example: the last of 5 places is removed while row 4 is current. rowCount is now 4, so
        // row 3 becomes current. With no rows, no index is set and currentRow() stays -1.
        const int row = std::clamp(current, 0, m_editor.rowCount() - 1);
        m_grid->setCurrentIndex(m_model->index(row, 0));
        m_grid->scrollTo(m_model->index(row, 0));
    }
    // Runs even with no rows, so the buttons follow the empty state.
    updateButtons();
}

void TDataPlaceBox::updateButtons()
{
    // Both the captions and the enabled states come from the editor for the current row, so a
    // caption such as F2's can change from row to row.
    const DataPlaceButtons state = m_editor.buttons(currentRow());
    m_buttons[1]->setText(QString::fromStdString(state.f2));
    m_buttons[1]->setEnabled(state.f2Enabled);
    m_buttons[2]->setText(QString::fromStdString(state.f3));
    m_buttons[2]->setEnabled(state.f3Enabled);
    m_buttons[3]->setText(QString::fromStdString(state.f5));
    m_buttons[3]->setEnabled(state.f5Enabled);
    m_buttons[4]->setEnabled(state.upEnabled);
    m_buttons[5]->setEnabled(state.downEnabled);
}

void TDataPlaceBox::createClicked()
{
    const int row = currentRow();
    // Checked again here because the F2 key reaches this method through eventFilter, even while
    // the button is disabled.
    if (!m_editor.buttons(row).f2Enabled) {
        return;
    }
    QString name;
    // A cancelled input changes nothing.
    if (!TInputDlgBox::ask(
            this, QStringLiteral("新規作成"),
            QStringLiteral("新しく作成するデータ管理フォルダの名称を入力して下さい。"), name, 20,
            QStringLiteral("新しく作成するデータ管理フォルダの名称を入力します。"))) {
        return;
    }
    // The new place is created at the current row, and refresh() keeps that position.
    m_editor.createPlace(row, name.toStdString());
    refresh(row);
}

void TDataPlaceBox::renameClicked()
{
    const int row = currentRow();
    if (!m_editor.buttons(row).f3Enabled) {
        return;
    }
    // The input starts from the place's current name, so the user edits it.
    QString name = QString::fromStdString(m_editor.rows()[static_cast<std::size_t>(row)].NAME);
    if (!TInputDlgBox::ask(this, QStringLiteral("名称の変更"),
                           QStringLiteral("データ管理フォルダの名称を入力して下さい。"), name, 20,
                           QStringLiteral("データ管理フォルダの管理名称を変更します。"))) {
        return;
    }
    m_editor.renamePlace(row, name.toStdString());
    refresh(row);
}

void TDataPlaceBox::removeClicked()
{
    const int row = currentRow();
    if (!m_editor.buttons(row).f5Enabled) {
        return;
    }
    // After removal, refresh(row) clamps the row when the last place was removed.
    m_editor.removePlace(row);
    refresh(row);
}

void TDataPlaceBox::moveClicked(int step)
{
    // The row that movePlace returns becomes the current row.
    refresh(m_editor.movePlace(currentRow(), step));
}

bool TDataPlaceBox::eventFilter(QObject* watched, QEvent* event)
{
    // Acts only on function keys pressed without modifiers. F2, F3 and F5 run their commands. F1,
    // F4, F6, F7, F8 and F12 are swallowed without any action, so no child or base handler sees
    // them. Every other event goes to TBSDI.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier) {
            switch (key->key()) {
                case Qt::Key_F2:
                    createClicked();
                    return true;
                case Qt::Key_F3:
                    renameClicked();
                    return true;
                case Qt::Key_F5:
                    removeClicked();
                    return true;
                case Qt::Key_F1:
                case Qt::Key_F4:
                case Qt::Key_F6:
                case Qt::Key_F7:
                case Qt::Key_F8:
                case Qt::Key_F12:
                    return true;
                default:
                    break;
            }
        }
    }
    return TBSDI::eventFilter(watched, event);
}

}  // namespace rendo::gui
