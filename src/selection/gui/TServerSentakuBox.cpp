/*
 * Shows the dialog for picking shared data: a drive combo, a grid fed by a SentakuTableModel, a
 * hint area, and a bottom row of ESC, F1 to F8 and F12 command buttons. The data and decisions
 * live in m_core, built on the TDM module; the dialog forwards each click or key to it, then calls
 * showRows to copy the core's columns and rows into the model, and SetCommandButton to recompute
 * captions, enabling and hints through serverCommandButtons. Function keys act on key release,
 * Enter and typed characters in the grid are taken by the event filter, and every command first
 * passes m_buttons.on(key). Closing with 1 keeps the core's location in m_chosenLocation; any
 * other result clears it.
 */
#include "selection/gui/TServerSentakuBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "common/UserMessages.h"
#include "common/gui/TMessageBox.h"
#include "common/gui/TxAnimeProgressDialog.h"
#include "common/gui/WindowHelpers.h"
#include "common/gui/WindowLook.h"
#include "database/TDM.h"
#include "selection/core/DataSentakuCommands.h"
#include "selection/gui/IncrementalSearchKeys.h"
#include "selection/gui/SentakuTableModel.h"
#include "selection/gui/TDataSyosaiInfoBox.h"
#include "selection/gui/TInputDlgBox.h"
#include "selection/gui/TSharedDriveAssignBox.h"

namespace rendo::gui {

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString toQ(const std::string& text)
{
    return QString::fromStdString(text);
}

// Each hint holds a part before '|' and a part after it; the grid's tool tip gets the whole string
// and the hint area gets what hintText makes of it.
const char* const kGridHint =
    "［ENTER］又はﾀﾞﾌﾞﾙｸﾘｯｸ又は［F12］で選択します。|"
    "［ENTER］又はﾀﾞﾌﾞﾙｸﾘｯｸ又は［F12］で選択します。\r\n"
    "［共有］欄にｱｲｺﾝが付いているﾃﾞｰﾀは他のｵﾍﾟﾚｰﾀが使用しているため取得できません。\r\n"
    "［F4］で新規にﾃﾞｰﾀ領域を作成できます。\r\n"
    "行を選択すると［ﾃﾞｰﾀ選択］に戻ります。「新しい領域」行への新規ﾃﾞｰﾀ作成や、共有ﾃﾞｰﾀのﾌﾗｯｼｭ"
    "ﾒﾓﾘなどへの保存は［ﾃﾞｰﾀ選択］で行います。";
const char* const kNoLocationHint =
    "|[共有割当]ボタンよりネットワーク上の共有フォルダをドライブに割り当てて下さい。";
const char* const kEmptyListHint = "|［F4］でﾃﾞｰﾀ領域を作成してください。";
const char* const kCopyHint =
    "貼り付け先を選択して［F2］を押します。|貼り付け先を選択して［F2］を押します。\r\n"
    "ｺﾋﾟｰ処理を中断する場合は［ESC］を押します。";

}  // namespace

TServerSentakuBox::TServerSentakuBox(TDM& module, QWidget* parent)
    : TBSDI(parent), m_module(module), m_core(module)
{
    setWindowTitle(QStringLiteral("共有データの選択"));
    setFixedSize(992, 566);
    // buildControls must run first because it creates the hint area handed to setHintArea.
    buildControls();
    setHintArea(m_hintArea);
    m_core.setStateMessageSink([this](const DataStateMessage& message) {
        // State messages become boxes with an empty agreement, so showBox gives them style 1 and
        // their answer is dropped.
        showBox({message.caption, message.mainText, message.details, {}});
    });
    // The core gets showBox's answer: true only when the box answers 1.
    m_core.boxSink = [this](const SharedMessageBox& box) { return showBox(box); };
    setInitOk(true);
}

TServerSentakuBox::~TServerSentakuBox() = default;

void TServerSentakuBox::buildControls()
{
    auto* driveLabel = new QLabel(QStringLiteral("共有ドライブ:"), this);
    driveLabel->setGeometry(8, 10, 78, 20);
    m_cmbDrive = new QComboBox(this);
    m_cmbDrive->setObjectName(QStringLiteral("cmbDrive"));
    m_cmbDrive->setGeometry(88, 8, 250, 24);
    // The entries name whole folders: the list may be wider than the box.
    m_cmbDrive->view()->setMinimumWidth(600);
    // activated fires only on a user's choice, not when fillDriveCombo sets the index.
    connect(m_cmbDrive, &QComboBox::activated, this, [this](int index) { driveChosen(index); });
    m_btnMount = new QPushButton(QStringLiteral("共有割当"), this);
    m_btnMount->setObjectName(QStringLiteral("btnMount"));
    m_btnMount->setGeometry(344, 6, 86, 28);
    connect(m_btnMount, &QPushButton::clicked, this, [this] { mountClicked(); });
    m_autoUpdate = new QCheckBox(QStringLiteral("データリストを自動更新する"), this);
    m_autoUpdate->setObjectName(QStringLiteral("cboxDataListUpdate"));
    m_autoUpdate->setGeometry(438, 8, 182, 24);
    connect(m_autoUpdate, &QCheckBox::clicked, this,
            [this] { ApplicationState().SharedListAutoUpdate = m_autoUpdate->isChecked(); });

    m_searchCancel = new QPushButton(QStringLiteral("検索解除"), this);
    m_searchCancel->setObjectName(QStringLiteral("btnSearchCancel"));
    m_searchCancel->setGeometry(624, 6, 86, 28);
    m_searchCancel->setEnabled(false);
    connect(m_searchCancel, &QPushButton::clicked, this, [this] { searchCancelClicked(); });
    m_search = new QPushButton(QStringLiteral("検索"), this);
    m_search->setObjectName(QStringLiteral("btnSearch"));
    m_search->setGeometry(714, 6, 86, 28);
    // The data selection has no search box to reuse: searching is not offered.
    m_search->setEnabled(false);
    m_dataInfo = new QPushButton(QStringLiteral("情報"), this);
    m_dataInfo->setObjectName(QStringLiteral("btnDataInfo"));
    m_dataInfo->setGeometry(804, 6, 86, 28);
    connect(m_dataInfo, &QPushButton::clicked, this, [this] { dataInfoClicked(); });
    m_listUpdate = new QPushButton(QStringLiteral("更新"), this);
    m_listUpdate->setObjectName(QStringLiteral("btnListUpdate"));
    m_listUpdate->setGeometry(894, 6, 90, 28);
    connect(m_listUpdate, &QPushButton::clicked, this, [this] { listUpdateClicked(); });
    // These buttons take no focus, so clicking them leaves the focus on the grid, which
    // SetCommandButton reads as gridHasFocus.
    for (QPushButton* button : {m_btnMount, m_searchCancel, m_search, m_dataInfo, m_listUpdate}) {
        button->setFocusPolicy(Qt::NoFocus);
    }

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("PerfectGrid1"));
    m_grid->setGeometry(8, 40, 976, 414);
    QFont cellFont = m_grid->font();
    cellFont.setPixelSize(12);
    m_grid->setFont(cellFont);
    m_model = new SentakuTableModel(m_grid);
    m_model->setSpecialColumns(server_col::kSharedIcon, -1, -1);
    m_grid->setModel(m_model);
    // The buttons follow the row: a child, a taken or a damaged row switches
    // some of them off.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { SetCommandButton(); });
    m_delegate = new SentakuRowDelegate(QColor(0xCC, 0xE4, 0xF7), m_grid);
    m_grid->setItemDelegate(m_delegate);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setTabKeyNavigation(false);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; color: white; "
                       "border: 1px solid #a0a0a0; padding: 2px; }")
            .arg(colorOf(0x804000).name()));
    // The same background goes to the model and to the grid's Base colour, so the area below the
    // last row matches the rows.
    SentakuTableModel::Colors colors;
    colors.text = palette().color(QPalette::Text);
    colors.background = colorOf(0xFFFFFF);
    colors.alternate = colorOf(0xFFF0E1);
    colors.focusText = colorOf(0x804000);
    m_model->setColors(colors);
    QPalette gridPalette = m_grid->palette();
    gridPalette.setColor(QPalette::Base, colors.background);
    m_grid->setPalette(gridPalette);
    // The grid's filter handles focus changes, Enter and incremental-search characters.
    m_grid->installEventFilter(this);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Only columns 1 through server_col::kVersion sort through the core; clicks on column 0 or
        // later columns do nothing, and after a sort the list is shown from row 0.
        if (column >= 1 && column <= server_col::kVersion) {
            m_core.headerClick(column);
            showRows(0);
        }
    });
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            chooseCurrent();
        }
    });

    m_incSearch =
        std::make_unique<IncrementalSearch>(this, m_grid, [this](const std::string& text) {
            // The search callback gets the text typed so far; when no row matches, the current row
            // stays where it is.
            const int found = incrementalSearchRow(m_core.rows(), currentRow(), text);
            if (found >= 0) {
                setCurrentRow(found);
                m_grid->scrollTo(m_model->index(found, 1));
            }
        });

    m_hintArea = new QPlainTextEdit(this);
    m_hintArea->setObjectName(QStringLiteral("HintArea"));
    m_hintArea->setReadOnly(true);
    m_hintArea->setFocusPolicy(Qt::NoFocus);
    m_hintArea->setGeometry(8, 460, 976, 64);

    // ESC and F1 to F8 sit 89 pixels apart from x = 8, so F8 starts at 720 and ends at 806; F12 is
    // right-aligned at 992 - 8 - 120 = 864.
    const int top = 530;
    const int width = 86;
    int x = 8;
    auto makeButton = [&](const char* name) {
        auto* button = new QPushButton(QString::fromLatin1(name) + QLatin1Char(':'), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(x, top, width, 30);
        button->setFocusPolicy(Qt::NoFocus);
        x += width + 3;
        return button;
    };
    m_esc = makeButton("ESC");
    connect(m_esc, &QPushButton::clicked, this, [this] { pressKey(0); });
    static const char* const names[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8"};
    for (std::size_t i = 0; i < m_f.size(); ++i) {
        m_f[i] = makeButton(names[i]);
        // The button m_f[i] stands for key i + 1, the same numbering commandButton and pressKey
        // use.
        const int key = static_cast<int>(i) + 1;
        connect(m_f[i], &QPushButton::clicked, this, [this, key] { pressKey(key); });
    }
    m_f12 = new QPushButton(QStringLiteral("F12:選択"), this);
    m_f12->setObjectName(QStringLiteral("F12"));
    m_f12->setGeometry(992 - 8 - 120, top, 120, 30);
    m_f12->setFocusPolicy(Qt::NoFocus);
    connect(m_f12, &QPushButton::clicked, this, [this] { pressKey(12); });
}

// Key 0 maps to ESC, 12 to F12 and 1 to 8 to the function buttons; any other number, such as 9 to
// 11, gives nullptr.
QPushButton* TServerSentakuBox::commandButton(int key) const
{
    if (key == 0) {
        return m_esc;
    }
    if (key == 12) {
        return m_f12;
    }
    if (key >= 1 && key <= 8) {
        return m_f[static_cast<std::size_t>(key - 1)];
    }
    return nullptr;
}

void TServerSentakuBox::setHints()
{
    std::string shareDir = ApplicationProfile().ShareDir;
    if (shareDir.empty()) {
        shareDir = "rididodorir";
    }
    QString driveHint = QStringLiteral(
        "ﾘｽﾄからﾃﾞｰﾀを管理しているﾄﾞﾗｲﾌﾞを選択します。|ﾘｽﾄからﾃﾞｰﾀを管理しているﾄﾞﾗｲﾌﾞを選択"
        "します。\r\nﾏｲｺﾝﾋﾟｭｰﾀに表示されるﾄﾞﾗｲﾌﾞの中からﾄﾞﾗｲﾌﾞ直下に“nordenzaimu”ﾌｫﾙﾀﾞのある"
        "ﾄﾞﾗｲﾌﾞのみを表示しています。");
    // The replacement in the drive hint is applied only when OemFlag is non-zero.
    if (ApplicationState().OemFlag != 0) {
        driveHint.replace(QStringLiteral("rididodorir"), toQ(shareDir));
    }
    m_cmbDrive->setToolTip(driveHint);
    m_btnMount->setToolTip(
        QStringLiteral("ネットワーク上の共有フォルダをドライブに割り当てます。|"));
    m_searchCancel->setToolTip(QStringLiteral("検索状態を解除します。|"));
    m_search->setToolTip(
        QStringLiteral("［検索条件の設定］画面を開きます。一定条件に該当するﾃﾞｰﾀを抽出表示する場合"
                       "に使用します。|"));
    m_dataInfo->setToolTip(
        QStringLiteral("「ﾃﾞｰﾀの詳細情報」画面を開きます。選択ﾃﾞｰﾀの基本情報を表示します。ﾃﾞｰﾀの表"
                       "示名を変更できます。|"));
    m_listUpdate->setToolTip(QStringLiteral(
        "ﾃﾞｰﾀﾘｽﾄを更新します。ﾌﾟﾛｸﾞﾗﾑの機能を使わずに移行したﾃﾞｰﾀを表示できます。|"));
}

void TServerSentakuBox::fillDriveCombo()
{
    // The combo is rebuilt with its signals blocked, so no listener sees the cleared or reset
    // state.
    const QSignalBlocker block(m_cmbDrive);
    m_cmbDrive->clear();
    // With no drives there is one entry, the core's no-drive text, with no item data; otherwise
    // each entry carries its drive letter as data.
    if (m_core.drives().empty()) {
        m_cmbDrive->addItem(toQ(m_core.noDriveText()));
        m_cmbDrive->setCurrentIndex(0);
        return;
    }
    for (const platform::SharedDrive& drive : m_core.drives()) {
        m_cmbDrive->addItem(toQ(platform::driveEntryText(drive)), toQ(drive.letter));
    }
    m_cmbDrive->setCurrentIndex(m_core.currentDrive());
}

// The order matters: the core is prepared before the combo and grid are filled from it, and the
// focus goes to the grid last.
void TServerSentakuBox::prepare(const std::string& sharedServerPath)
{
    setHints();
    m_chosenLocation.clear();
    m_autoUpdate->setChecked(ApplicationState().SharedListAutoUpdate);
    m_core.prepare(sharedServerPath);
    m_searchCancel->setEnabled(m_core.searchActive());
    fillDriveCombo();
    showRows(0);
    m_grid->setFocus();
}

int TServerSentakuBox::execute(const std::string& sharedServerPath)
{
    PlaceDialog(1);
    prepare(sharedServerPath);
    // The result is whatever done received: 1 after a choice, 2 after Esc.
    return exec();
}

void TServerSentakuBox::showRows(int row)
{
    // The model gets the rows first; then a column width of 0 hides that column, a positive width
    // is applied, and a negative one leaves the column shown at its current width.
    m_model->setContents(m_core.columns(), m_core.rows());
    const auto columns = m_core.columns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int column = static_cast<int>(c);
        m_grid->setColumnHidden(column, columns[c].width == 0);
        if (columns[c].width > 0) {
            m_grid->setColumnWidth(column, columns[c].width);
        }
    }
    // The requested row passes through keptRow with the row count before it becomes current.
    setCurrentRow(keptRow(row, m_core.rows().size()));
    SetCommandButton();
}

int TServerSentakuBox::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    // -1 stands for no current row, including an index beyond the model's rows.
    return current.isValid() && current.row() < m_model->rowCount() ? current.row() : -1;
}

void TServerSentakuBox::setCurrentRow(int row)
{
    // Out-of-range rows, such as -1 on an empty list, leave the current index as it was.
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    // The grid's current index and the model's own current row are set together, both on column 1.
    m_grid->setCurrentIndex(m_model->index(row, 1));
    m_model->setCurrentRow(row);
}

void TServerSentakuBox::SetCommandButton()
{
    const int row = currentRow();
    ServerCommandInput input;
    // A hidden dialog counts as focused, so the buttons and hint area are set up during prepare,
    // before exec shows the window.
    input.gridHasFocus = m_grid->hasFocus() || !isVisible();
    if (row >= 0) {
        // With no current row, input.current stays default-constructed.
        input.current = m_core.rowState(row);
    }
    input.copyMode = m_core.copyMode();
    input.hasLocation = m_core.hasLocation();
    m_buttons = serverCommandButtons(input);
    // captions[0] belongs to ESC and captions[i + 1] to the function button m_f[i].
    m_esc->setText(toQ(m_buttons.captions[0]));
    for (std::size_t i = 0; i < m_f.size(); ++i) {
        m_f[i]->setText(toQ(m_buttons.captions[i + 1]));
    }
    m_f12->setText(toQ(m_buttons.selectCaption));
    m_f12->setEnabled(m_buttons.selectEnabled);
    // Hint precedence is copy mode, then no location, then an empty list; otherwise the grid hint
    // stays.
    QString hint = QString::fromUtf8(kGridHint);
    if (m_core.copyMode()) {
        hint = QString::fromUtf8(kCopyHint);
    } else if (!m_core.hasLocation()) {
        hint = QString::fromUtf8(kNoLocationHint);
    } else if (m_core.rows().empty()) {
        hint = QString::fromUtf8(kEmptyListHint);
    }
    m_grid->setToolTip(hint);
    // When the focus is elsewhere, the hint area keeps the last grid hint written to it.
    if (m_grid->hasFocus() || !isVisible()) {
        m_hintArea->setPlainText(hintText(hint));
    }
}

void TServerSentakuBox::pressKey(int key)
{
    // A key may come before the focus change of a closed sub-dialog is seen.
    SetCommandButton();
    // Keys 1, 3, 6, 7 and 8 can pass this check but have no case below, so they do nothing.
    if (!m_buttons.on(key)) {
        return;
    }
    switch (key) {
        case 0:
            // When the core does not agree to leave, the dialog stays open and the list is redrawn
            // at the current row.
            if (m_core.escape()) {
                done(2);
            } else {
                showRows(currentRow());
            }
            return;
        case 2:
            copyPasteClicked();
            return;
        case 4:
            addAreaClicked();
            return;
        case 5:
            deleteClicked();
            return;
        case 12:
            chooseCurrent();
            return;
        default:
            return;
    }
}

// Esc and window closing both go through the ESC command, so they are subject to its button state
// like a click on it.
void TServerSentakuBox::reject()
{
    pressKey(0);
}

void TServerSentakuBox::done(int result)
{
    // m_closing keeps a nested done from repeating the closing steps while they run.
    if (m_closing) {
        return;
    }
    m_closing = true;
    m_incSearch->stop();
    m_core.close();
    // Only result 1 keeps the core's location; 2 or any other result leaves m_chosenLocation
    // empty.
    m_chosenLocation = result == 1 ? m_core.location() : std::string();
    m_closing = false;
    TBSDI::done(result);
}

void TServerSentakuBox::chooseCurrent()
{
    const int row = currentRow();
    // The core is told whether F12 is enabled, and the dialog closes with 1 only on
    // ChooseOutcome::Choose.
    if (m_core.choose(row, m_buttons.on(12)) == ChooseOutcome::Choose) {
        done(1);
    }
}

void TServerSentakuBox::driveChosen(int index)
{
    if (m_core.selectDrive(index)) {
        // The list is redrawn only when the core reports that the drive choice took effect.
        showRows(0);
    }
}

void TServerSentakuBox::mountClicked()
{
    // The assign box offers only letters not already taken by the core's drives.
    TSharedDriveAssignBox box(platform::freeDriveLetters(m_core.drives()), this);
    if (box.execute()) {
        // After a new assignment the drives are refilled, the combo rebuilt, the list reloaded and
        // shown from row 0.
        m_core.fillDrives();
        fillDriveCombo();
        m_core.load(true);
        showRows(0);
    }
    // This flush runs whether or not a drive was assigned.
    flushInputMessages(this);
}

bool TServerSentakuBox::showBox(const SharedMessageBox& box)
{
    TMessageBoxInfoRec record;
    InitMessageBoxInfoRec(record);
    // A box with an agreement caption uses style 2 with its check line; one without it uses style
    // 1.
    record.Style = box.agreement.empty() ? 1 : 2;
    record.Position = 1;
    record.Caption = toQ(box.caption);
    record.Text = toQ(box.mainText);
    record.TextColor = 0x0000FFu;
    for (const std::string& line : box.details) {
        record.Details << toQ(line);
    }
    record.CheckCaption = toQ(box.agreement);
    return ShowMessageBox(record) == 1;
}

void TServerSentakuBox::dataInfoClicked()
{
    const int row = currentRow();
    // Nothing happens when no record backs the row, including the -1 of no current row.
    if (m_core.recordAt(row) == nullptr) {
        return;
    }
    TDataSyosaiInfoBox box(m_module, this);
    const DetailBoxResult result = box.execute(m_core.detailInputOf(row));
    // The detail result goes back to the core before the row is redrawn, so an edited display name
    // shows at once.
    m_core.finishDetail(row, result);
    showRows(row);
}

void TServerSentakuBox::listUpdateClicked()
{
    // With no data location there is nothing to reload, so no question is asked.
    if (!m_core.hasLocation()) {
        return;
    }
    std::string question = "データリストの更新をおこないます。";
    if (m_core.searchActive()) {
        question += "検索実行中のため検索は解除されます。";
    }
    question += "\rよろしいですか？";
    if (showMessage(MessageKind::Confirmation, question, MessageButtons::YesNo) !=
        MessageResult::Yes) {
        return;
    }
    TxAnimeProgressDialog progress(QStringLiteral("更新中"),
                                   QStringLiteral("データリストの更新中…"), this,
                                   TxAnimeProgressDialog::Cancel::Offered);
    progress.start();
    // An active search is cancelled after the progress box appears, and its button is disabled to
    // match.
    if (m_core.searchActive()) {
        m_core.cancelSearch();
        m_searchCancel->setEnabled(false);
    }
    m_core.load(true);
    flushInputMessages(this);
    progress.finish();
    showRows(0);
}

void TServerSentakuBox::searchCancelClicked()
{
    m_core.cancelSearch();
    m_searchCancel->setEnabled(false);
    showRows(0);
}

void TServerSentakuBox::copyPasteClicked()
{
    const int row = currentRow();
    // The first F2 marks the current row as the copy source and enters copy mode; the next F2
    // pastes onto the current row.
    if (!m_core.copyMode()) {
        m_core.startCopy(row);
        showRows(row);
        return;
    }
    TxAnimeProgressDialog progress(QStringLiteral("コピー中"), QStringLiteral("データのコピー中…"),
                                   this);
    progress.start();
    // The core returns the row to show after pasting.
    const int current = m_core.paste(row);
    flushInputMessages(this);
    progress.finish();
    showRows(current);
}

void TServerSentakuBox::addAreaClicked()
{
    // The core decides whether an area may be added here; when it may not, no input box opens.
    if (!m_core.mayAddArea()) {
        return;
    }
    QString name = toQ(m_core.proposedAreaName());
    // The proposed folder name is editable, up to 40 characters; Cancel or Esc adds nothing.
    if (!TInputDlgBox::ask(
            this, QStringLiteral("データの領域追加"),
            QStringLiteral("新しく作成するフォルダ名を入力して下さい。"), name, 40,
            QStringLiteral("ﾌｫﾙﾀﾞ名を指定して［OK］するとﾃﾞｰﾀ領域が追加されます。|"
                           "ﾌｫﾙﾀﾞ名を指定して［OK］するとﾃﾞｰﾀ領域が追加されます。"))) {
        return;
    }
    const int row = m_core.addArea(name.toStdString());
    // A negative row from the core keeps the current row in view.
    showRows(row < 0 ? currentRow() : row);
}

void TServerSentakuBox::deleteClicked()
{
    const int row = currentRow();
    // The list is redrawn only when the core reports that something was deleted.
    if (m_core.deleteRow(row)) {
        showRows(row);
    }
}

bool TServerSentakuBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // Deferring by one pass of the event loop lets hasFocus reflect the new focus state by
            // the time the buttons are recomputed.
            QTimer::singleShot(0, this, [this] { SetCommandButton(); });
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Only the keypad flag may accompany Enter; the key is always consumed, and it acts as
            // F12 only when a current row exists.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                if (m_model->rowCount() > 0 && currentRow() >= 0) {
                    pressKey(12);
                }
                return true;
            }
            // Shift is allowed for typed characters, while Ctrl, Alt or Meta leave the key to
            // normal handling.
            const Qt::KeyboardModifiers others =
                key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
            if (others == Qt::NoModifier && m_model->rowCount() > 0) {
                const char character = incrementalCharacter(key);
                // incrementalCharacter gives 0 for keys that take no part in searching, and those
                // go on to the base filter.
                if (character != 0) {
                    m_incSearch->add(character);
                    return true;
                }
            }
        }
    }
    return TBSDI::eventFilter(watched, event);
}

void TServerSentakuBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
        m_escapePressed = true;
    }
    // Unmodified F1 to F12 presses are consumed with no action; the commands run on release.
    if (event->modifiers() == Qt::NoModifier && event->key() >= Qt::Key_F1 &&
        event->key() <= Qt::Key_F12) {
        event->accept();
        return;
    }
    TBSDI::keyPressEvent(event);
}

void TServerSentakuBox::keyReleaseEvent(QKeyEvent* event)
{
    // The release of an Esc that closed a box over this dialog is no Esc here.
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
        const bool pressedHere = m_escapePressed;
        m_escapePressed = false;
        if (!pressedHere) {
            event->accept();
            return;
        }
    }
    // F1 to F8 map to keys 1 to 8, so releasing F5 gives 5 and runs the delete; F9 to F11 go on to
    // the base class.
    if (event->modifiers() == Qt::NoModifier && event->key() >= Qt::Key_F1 &&
        event->key() <= Qt::Key_F8) {
        event->accept();
        pressKey(event->key() - Qt::Key_F1 + 1);
        return;
    }
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F12) {
        event->accept();
        pressKey(12);
        return;
    }
    TBSDI::keyReleaseEvent(event);
}

}  // namespace rendo::gui

#include "moc_TServerSentakuBox.cpp"
