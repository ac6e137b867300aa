/*
 * Builds the data selection dialog. It has a grid of data sets fed by the core object m_core,
 * shared-data take and keep controls shown only outside server mode, a data-place combo with its
 * settings box shown only in server mode, and a row of command buttons. The core holds the rows,
 * the columns and the decisions, while SentakuTableModel only mirrors them. Each change in the
 * core is therefore followed by showRows() or applyColumns(), and SetCommandButton() then
 * recomputes captions and enabled states from the current row. If SetParams() refuses the
 * parameters, Execute() returns -1 without showing anything.
 */
#include "selection/gui/TDataSentakuBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include "common/ApplicationState.h"
#include "common/SharedTransferTexts.h"
#include "common/TextHelpers.h"
#include "common/UserMessages.h"
#include "common/gui/TMessageBox.h"
#include "common/gui/TxAnimeProgressDialog.h"
#include "common/gui/WindowHelpers.h"
#include "common/gui/WindowLook.h"
#include "database/SharedTransferSetting.h"
#include "database/TDM.h"
#include "database/TDataPlaceList.h"
#include "selection/core/DetailInformation.h"
#include "selection/gui/IncrementalSearchKeys.h"
#include "selection/gui/SentakuTableModel.h"
#include "selection/gui/TDataPlaceBox.h"
#include "selection/gui/TDataSyosaiInfoBox.h"
#include "selection/gui/TServerSentakuBox.h"

namespace rendo::gui {

namespace {

// An operator colour setting (COLORREF), its default until loaded.
QColor settingColor(const char* column, std::uint32_t fallback)
{
    return currentWindowLook().colour(column, fallback);
}

QString q(const std::string& text)
{
    // QString::fromStdString reads the bytes as UTF-8.
    return QString::fromStdString(text);
}

}  // namespace

TDataSentakuBox::TDataSentakuBox(TDM& module, QWidget* parent)
    : TBSDI(parent), m_module(module), m_core(module)
{
    // The title depends on the mode, and so do the controls built next.
    const ServerModeKind mode = ApplicationState().ServerMode;
    setWindowTitle(mode == ServerModeKind::Client ? QStringLiteral("データ選択（サーバー）")
                                                  : QStringLiteral("データ選択"));
    setFixedSize(992, 564);
    // Must run before setHintArea() and applyColumns(), which use the hint area, model and
    // delegate it creates.
    buildControls();
    setHintArea(m_hintArea);
    // The core reports state messages through this callback, which turns each one into a message
    // box.
    m_core.setStateMessageSink([this](const DataStateMessage& message) { showStateBox(message); });
    // The place list is created here, but it is read only in fillDataPlaces() and the place
    // handlers.
    m_places = std::make_unique<TDataPlaceList>(module);
    applyColumns();
    setInitOk(true);
}

TDataSentakuBox::~TDataSentakuBox() = default;

void TDataSentakuBox::buildControls()
{
    const ServerModeKind mode = ApplicationState().ServerMode;
    const bool server = isServerMode(mode);

    m_pnlDataMan = new QWidget(this);
    m_pnlDataMan->setGeometry(8, 6, 460, 28);
    auto* placeLabel = new QLabel(QStringLiteral("データの場所:"), m_pnlDataMan);
    placeLabel->setGeometry(0, 4, 90, 20);
    m_cmbDataMan = new QComboBox(m_pnlDataMan);
    m_cmbDataMan->setObjectName(QStringLiteral("cmbDataMan"));
    m_cmbDataMan->setGeometry(92, 2, 300, 24);
    m_btnDataMan = new QPushButton(QStringLiteral("設定"), m_pnlDataMan);
    m_btnDataMan->setObjectName(QStringLiteral("btnDataMan"));
    m_btnDataMan->setGeometry(398, 1, 60, 26);
    // Click focus only. While a place change is pending, dataPlaceChanged() gives the button
    // StrongFocus so Tab can leave the combo, and dataPlaceLeft() restores click focus.
    m_btnDataMan->setFocusPolicy(Qt::ClickFocus);
    // The place panel and the shared-data controls share the top-left corner: each mode shows
    // exactly one of them.
    m_pnlDataMan->setVisible(server);
    // Choosing a place only marks the change. Loading waits until the combo loses focus (see
    // eventFilter), so browsing the list does not reload each place.
    connect(m_cmbDataMan, &QComboBox::activated, this, [this] { dataPlaceChanged(); });
    m_cmbDataMan->installEventFilter(this);
    connect(m_btnDataMan, &QPushButton::clicked, this, [this] { dataManClicked(); });

    m_kyoyuAuto = new QCheckBox(QStringLiteral("共有データの取得と保管を自動化する"), this);
    m_kyoyuAuto->setObjectName(QStringLiteral("cboxKyoyuDataAuto"));
    m_kyoyuAuto->setGeometry(8, 8, 290, 24);
    m_kyoyuDown = new QPushButton(QStringLiteral("共有取得"), this);
    m_kyoyuDown->setObjectName(QStringLiteral("btnKyoyuDataDown"));
    m_kyoyuDown->setGeometry(304, 6, 86, 28);
    m_kyoyuUp = new QPushButton(QStringLiteral("共有保管"), this);
    m_kyoyuUp->setObjectName(QStringLiteral("btnKyoyuDataUp"));
    m_kyoyuUp->setGeometry(394, 6, 86, 28);
    // Enabled by the grid's current row, which must keep the focus.
    m_kyoyuDown->setEnabled(false);
    m_kyoyuUp->setEnabled(false);
    m_kyoyuDown->setFocusPolicy(Qt::NoFocus);
    m_kyoyuUp->setFocusPolicy(Qt::NoFocus);
    m_kyoyuAuto->setVisible(!server);
    m_kyoyuDown->setVisible(!server);
    m_kyoyuUp->setVisible(!server);
    connect(m_kyoyuAuto, &QCheckBox::clicked, this, [this] { kyoyuAutoClicked(); });
    connect(m_kyoyuDown, &QPushButton::clicked, this, [this] { kyoyuDownClicked(); });
    connect(m_kyoyuUp, &QPushButton::clicked, this, [this] { kyoyuUpClicked(); });

    m_searchCancel = new QPushButton(QStringLiteral("検索解除"), this);
    m_searchCancel->setObjectName(QStringLiteral("btnSearchCancel"));
    m_searchCancel->setGeometry(624, 6, 86, 28);
    m_search = new QPushButton(QStringLiteral("検索"), this);
    m_search->setObjectName(QStringLiteral("btnSearch"));
    m_search->setGeometry(714, 6, 86, 28);
    m_dataInfo = new QPushButton(QStringLiteral("情報"), this);
    m_dataInfo->setObjectName(QStringLiteral("btnDataInfo"));
    m_dataInfo->setGeometry(804, 6, 86, 28);
    m_listUpdate = new QPushButton(QStringLiteral("更新"), this);
    m_listUpdate->setObjectName(QStringLiteral("btnListUpdate"));
    m_listUpdate->setGeometry(894, 6, 90, 28);
    // Both stay disabled until SetCommandButton() enables them from the computed button state.
    m_searchCancel->setEnabled(false);
    m_search->setEnabled(false);
    connect(m_dataInfo, &QPushButton::clicked, this, [this] { dataInfoClicked(); });
    connect(m_listUpdate, &QPushButton::clicked, this, [this] { listUpdateClicked(); });

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("PerfectGrid1"));
    m_grid->setGeometry(8, 40, 976, 412);
    // The cell font of the design (12 px) so the columns' widths hold the texts.
    QFont cellFont = m_grid->font();
    cellFont.setPixelSize(12);
    m_grid->setFont(cellFont);
    m_model = new SentakuTableModel(m_grid);
    m_grid->setModel(m_model);
    // The same light blue as the server-mode highlight in applyColumns().
    m_delegate = new SentakuRowDelegate(QColor(0xCC, 0xE4, 0xF7), m_grid);
    m_grid->setItemDelegate(m_delegate);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With tab navigation off, Tab leaves the grid instead of moving between cells.
    m_grid->setTabKeyNavigation(false);
    m_grid->setWordWrap(false);
    // Column 0 ("No") is the row header of the design.
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->setCornerButtonEnabled(false);
    // The filter catches Enter, focus changes and incremental-search keys on the grid.
    m_grid->installEventFilter(this);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { headerClicked(column); });
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            chooseCurrent();
        }
    });
    connect(m_grid, &QTableView::clicked, this,
            [this](const QModelIndex& index) { cellClicked(index); });
    // The model's own current row is kept in step with the view, and the buttons follow each row
    // change.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                m_model->setCurrentRow(current.isValid() ? current.row() : -1);
                SetCommandButton();
            });

    // IncrementalSearch collects the typed characters. The callback searches from the current row,
    // and when nothing matches the selection stays as it is. The scroll targets column 1 because
    // column 0 may be hidden.
    m_incSearch =
        std::make_unique<IncrementalSearch>(this, m_grid, [this](const std::string& text) {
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
    m_hintArea->setGeometry(8, 458, 976, 64);
    m_hintArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // ESC, F1 … F8 and F12 along the bottom.
    const int top = 528;
    const int width = 86;
    const int gap = 3;
    int x = 8;
    // x is captured by reference and advances by 89 px per button. ESC lands at 8, F1 at 97, and
    // so on up to F8 at 720, which ends at 806.
    auto makeButton = [&](const QString& caption, const char* name) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(x, top, width, 30);
        button->setFocusPolicy(Qt::NoFocus);
        x += width + gap;
        return button;
    };
    // The ESC button goes through reject(), which does nothing while cancelling is not allowed.
    m_esc = makeButton(QString::fromUtf8(kCancelCaption), "ESC");
    connect(m_esc, &QPushButton::clicked, this, [this] { reject(); });
    static const char* const names[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8"};
    // names holds eight entries, one for each F1–F8 slot.
    for (std::size_t i = 0; i < m_f.size(); ++i) {
        m_f[i] = makeButton(QString::fromLatin1(names[i]) + QLatin1Char(':'), names[i]);
    }
    // Right-aligned: 992 − 8 − 120 = 864 leaves an 8 px margin after the 120 px F12 button.
    x = 992 - 8 - 120;
    m_f12 = new QPushButton(QString::fromUtf8(kSelectCaption), this);
    m_f12->setObjectName(QStringLiteral("F12"));
    m_f12->setGeometry(x, top, 120, 30);
    m_f12->setFocusPolicy(Qt::NoFocus);
    connect(m_f12, &QPushButton::clicked, this, [this] { chooseCurrent(); });
}

// Maps a key number to its button: 0 is ESC, 12 is F12, and 1–8 index m_f, so key 5 gives m_f[4].
// Any other number gives nullptr.
QPushButton* TDataSentakuBox::commandButton(int key) const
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

void TDataSentakuBox::setHints()
{
    const ServerModeKind mode = ApplicationState().ServerMode;
    // Each tooltip is two texts joined by '|', and several of them leave the second text empty.
    m_kyoyuAuto->setToolTip(QStringLiteral(
        "ﾁｪｯｸを入れると取得・保管ﾎﾞﾀﾝを使わずに共有ﾃﾞｰﾀを処理できます。空白行に共有ﾃﾞｰﾀを割り当てる"
        "場合やLANから切り離してﾃﾞｰﾀ持ち出す場合はﾁｪｯｸを外してください。|"));
    m_kyoyuUp->setToolTip(QStringLiteral(
        "選択した共有ﾃﾞｰﾀを他のPCで使用可能にします。保管を行うと［共有］欄にｱｲｺﾝが付きます。|"));
    m_kyoyuDown->setToolTip(
        QStringLiteral("空白行を選択してｸﾘｯｸすると［共有ﾃﾞｰﾀの選択］画面が開きます。共有ﾃﾞｰﾀ行を選"
                       "択してｸﾘｯｸすると選択可能になります。（［共有］欄のｱｲｺﾝが外れます。）|"));
    m_searchCancel->setToolTip(QStringLiteral("検索状態を解除します。|"));
    m_search->setToolTip(
        QStringLiteral("［検索条件の設定］画面を開きます。一定条件に該当するﾃﾞｰﾀを抽出表示する場合"
                       "に使用します。|"));
    m_dataInfo->setToolTip(QStringLiteral(
        "「ﾃﾞｰﾀの詳細情報」画面を開きます。入力済み仕訳件数や部門・本支店の設定状況など、選択ﾃﾞｰﾀの"
        "基本情報を表示します。|"
        "「ﾃﾞｰﾀの詳細情報」画面を開きます。入力済み仕訳件数や部門・本支店の設定状況など、選択ﾃﾞｰﾀの"
        "基本情報を表示します。\r\nﾃﾞｰﾀ選択画面におけるﾃﾞｰﾀの表示名を変更することも可能です。"));
    m_listUpdate->setToolTip(QStringLiteral(
        "ﾃﾞｰﾀﾘｽﾄを更新します。［F5：ﾃﾞｰﾀ削除］や［F7：復元］などの機能を使わずに移行したﾃﾞｰﾀを再表"
        "示します。|"
        "ﾃﾞｰﾀﾘｽﾄを更新します。入力済み仕訳件数や部門・本支店の設定状況など、選択ﾃﾞｰﾀの基本情報を表"
        "示します。\r\nﾃﾞｰﾀ選択画面におけるﾃﾞｰﾀの表示名を変更することも可能です。"));
    // The grid's tooltip depends on the mode. The Client text leaves out the create, restore,
    // delete and save keys.
    switch (mode) {
        case ServerModeKind::StandAlone:
            m_grid->setToolTip(QStringLiteral(
                "［ENTER］又はﾀﾞﾌﾞﾙｸﾘｯｸ又は［F12］で選択します。|"
                "［ENTER］又はﾀﾞﾌﾞﾙｸﾘｯｸ又は［F12］で選択します。\r\n空白行は選択できません。［F3］"
                "で新規にﾃﾞｰﾀを作成するか、又は［F7］で作成済みのﾃﾞｰﾀを復元してください。\r\n選択ﾃﾞ"
                "ｰﾀを削除する場合は［F5］、ﾌﾗｯｼｭﾒﾓﾘなどのﾒﾃﾞｨｱに保存する場合は［F6］を押します。\r"
                "\n共有ﾃﾞｰﾀを処理する場合は［共有取得］、取得した共有ﾃﾞｰﾀを他のｵﾍﾟﾚｰﾀが使えるように"
                "する場合は［共有保管］をｸﾘｯｸします。"));
            break;
        case ServerModeKind::Client:
            m_grid->setToolTip(QStringLiteral(
                "［ENTER］又はﾀﾞﾌﾞﾙｸﾘｯｸ又は［F12］で選択します。|"
                "［ENTER］又はﾀﾞﾌﾞﾙｸﾘｯｸ又は［F12］で選択します。\r\n空白行は選択できません。"));
            break;
        case ServerModeKind::Group:
            m_grid->setToolTip(
                QStringLiteral("［ENTER］又はﾀﾞﾌﾞﾙｸﾘｯｸ又は［F12］で選択します。|"
                               "［ENTER］又はﾀﾞﾌﾞﾙｸﾘｯｸ又は［F12］で選択します。\r\n空白行は選択でき"
                               "ません。［F3］で新規にﾃﾞｰﾀを作成するか、又は［F7］で作成済みのﾃﾞｰﾀ"
                               "を復元してください。\r\n選択ﾃﾞｰﾀを削除する場合は［F5］を、ﾌﾗｯｼｭﾒﾓﾘ"
                               "などのﾒﾃﾞｨｱに保存する場合は［F6］を押します。"));
            break;
    }
    // The combo and button tooltips are set in every mode, though the panel shows only in server
    // mode.
    m_cmbDataMan->setToolTip(
        QStringLiteral("データの場所を選択します。|"
                       "データの場所をドロップダウンリストより選択します。選択された場所のデータリ"
                       "ストが表示されます。"));
    m_btnDataMan->setToolTip(
        QStringLiteral("データの場所を設定します。|データの場所を設定する画面が開きます。"));
}

void TDataSentakuBox::applyColumns()
{
    const ServerModeKind mode = ApplicationState().ServerMode;
    SentakuTableModel::Colors colors;
    colors.text = palette().color(QPalette::Text);
    // Server mode fixes the alternate row colour and the focused text colour. Stand-alone mode
    // reads the alternate colour from the settings and keeps the normal text colour on the focused
    // row.
    if (isServerMode(mode)) {
        colors.background = settingColor("ClientColor", 0xFFFFFF);
        colors.alternate = colorOf(0xFFF0E1);
        colors.focusText = colorOf(0x804000);
    } else {
        colors.background = settingColor("ClientColor", 0xFFFFFF);
        colors.alternate = settingColor("ClientColor2", 0xFFF0E1);
        colors.focusText = colors.text;
    }
    m_model->setColors(colors);
    const QColor header =
        isServerMode(mode) ? colorOf(0x804000) : settingColor("ColHeaderColor", 0xDBDBDB);
    // lightness() runs from 0 to 255, so a header darker than the middle gets white text and any
    // other header gets black text.
    const bool darkHeader = header.lightness() < 128;
    m_grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; color: %2; "
                       "border: 1px solid #a0a0a0; padding: 2px; }")
            .arg(header.name(), darkHeader ? QStringLiteral("white") : QStringLiteral("black")));
    QPalette gridPalette = m_grid->palette();
    gridPalette.setColor(QPalette::Base, colors.background);
    // The focused row: the program-wide header colour behind the normal text
    // stand-alone, the server colour on a light ground otherwise.
    gridPalette.setColor(QPalette::Highlight,
                         isServerMode(mode) ? QColor(0xCC, 0xE4, 0xF7) : header);
    gridPalette.setColor(QPalette::HighlightedText, colors.focusText);
    m_grid->setPalette(gridPalette);
    // The delegate gets the same focus ground as the palette highlight, so both paint the focused
    // row alike.
    m_delegate->setFocusGround(isServerMode(mode) ? QColor(0xCC, 0xE4, 0xF7) : header);
    m_model->setContents(m_core.columns(), m_core.rows());
    const auto columns = m_core.columns();
    // A width of 0 hides the column, a positive width is applied, and a negative width leaves the
    // column shown at its current width.
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int column = static_cast<int>(c);
        m_grid->setColumnHidden(column, columns[c].width == 0);
        if (columns[c].width > 0) {
            m_grid->setColumnWidth(column, columns[c].width);
        }
    }
}

// Feeds the model again from the core. A top above 0 first scrolls that row to the top of the
// view. The current row is then the one keptRow derives from the requested row and the row count.
void TDataSentakuBox::showRows(int current, int top)
{
    m_model->setContents(m_core.columns(), m_core.rows());
    if (top > 0) {
        m_grid->scrollTo(m_model->index(top, 1), QAbstractItemView::PositionAtTop);
    }
    setCurrentRow(keptRow(current, m_core.rows().size()));
    SetCommandButton();
}

int TDataSentakuBox::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Out-of-range rows are ignored. The index goes to column 1 when column 0 is hidden, so it lands
// on a visible cell.
void TDataSentakuBox::setCurrentRow(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    const int column = m_grid->isColumnHidden(0) ? 1 : 0;
    m_grid->setCurrentIndex(m_model->index(row, column));
    // Set directly too, because currentRowChanged does not fire when the row is already current.
    m_model->setCurrentRow(row);
}

void TDataSentakuBox::focusCurrentData()
{
    const int row = m_core.rowOfDataDir();
    if (row >= 0) {
        setCurrentRow(row);
        // Six rows stay visible above the current data when there are.
        const int top = std::max(0, row - 6);
        m_grid->scrollTo(m_model->index(top, 1), QAbstractItemView::PositionAtTop);
    }
    m_grid->setFocus();
}

void TDataSentakuBox::SetCommandButton()
{
    const TSystemDef& state = ApplicationState();
    const int row = currentRow();
    CommandButtonInput input;
    input.gridEnabled = m_grid->isEnabled();
    // Counts as focused while the dialog is hidden, so the buttons computed during prepare(),
    // before show, match a focused grid.
    input.gridHasFocus = m_grid->hasFocus() || !isVisible();
    // Null when no row is current or the row lies past the core's rows.
    input.current = row >= 0 && static_cast<std::size_t>(row) < m_core.rows().size()
                        ? &m_core.rows()[static_cast<std::size_t>(row)]
                        : nullptr;
    input.mode = state.ServerMode;
    input.autoTransferVisible = !isServerMode(state.ServerMode);
    input.sharedAutoTransfer = state.SharedAutoTransfer;
    // The result is kept, because reject() and chooseCurrent() check its cancel and select flags.
    m_buttons = commandButtons(input);
    m_f12->setText(q(m_buttons.selectCaption));
    m_esc->setText(q(m_buttons.cancelCaption));
    m_searchCancel->setEnabled(m_buttons.searchCancel);
    m_search->setEnabled(m_buttons.search);
    SharedButtonInput shared;
    shared.standAlone = !isServerMode(state.ServerMode);
    shared.gridHasFocus = input.gridHasFocus;
    shared.current = m_core.recordAt(row);
    shared.autoTransferChecked = m_kyoyuAuto->isChecked();
    // The previous shared-button state goes back in, so the new state can depend on the last one.
    shared.last = m_shared;
    m_shared = sharedButtons(shared);
    m_kyoyuDown->setEnabled(m_shared.take);
    m_kyoyuUp->setEnabled(m_shared.keep);
}

// Only a SelectionParamError is caught: it marks the box refused and shows the error. Other
// exceptions propagate to the caller.
void TDataSentakuBox::SetParams(const std::vector<std::string>& params)
{
    try {
        m_core.setParams(params);
    } catch (const SelectionParamError& error) {
        m_paramsRefused = true;
        showMessage(MessageKind::Error, error.what());
    }
}

void TDataSentakuBox::prepare()
{
    setHints();
    if (isServerMode(ApplicationState().ServerMode)) {
        // Server mode fills the combo first, which also sets the core's current place and path.
        fillDataPlaces();
    }
    if (m_core.prepare()) {
        applyColumns();
        showRows(0);
        // The signals are blocked so that setting the box from the stored state does not run
        // kyoyuAutoClicked(), which would save it again.
        const QSignalBlocker block(m_kyoyuAuto);
        m_kyoyuAuto->setChecked(ApplicationState().SharedAutoTransfer);
    } else {
        // When the core's preparation fails, only the columns are set up, and the rows stay as
        // they are.
        applyColumns();
    }
    focusCurrentData();
    SetCommandButton();
}

std::int32_t TDataSentakuBox::Execute(std::uint8_t mode)
{
    if (m_paramsRefused) {
        return -1;
    }
    // Any mode other than 1 prepares and shows the dialog modeless and returns 1 at once.
    if (mode != 1) {
        prepare();
        show();
        return 1;
    }
    if (!initOk()) {
        showMessage(
            MessageKind::Error,
            windowTitle().toStdString() + "画面の初期化に失敗しました。\r処理を終了します。",
            MessageButtons::Yes);
        return -1;
    }
    PlaceDialog(1);
    prepare();
    // Runs modally and returns the code passed to done(): 1 chosen, 2 cancelled.
    return exec();
}

void TDataSentakuBox::reject()
{
    // Refused entirely while the computed buttons forbid cancelling.
    if (!m_buttons.cancel) {
        return;
    }
    // The core is told about the cancel before the dialog closes.
    m_core.cancelRequested = true;
    done(2);
}

void TDataSentakuBox::done(int result)
{
    // m_closing guards against re-entry, for example if closing the core leads back into done(). A
    // call made during that time is dropped.
    if (m_closing) {
        return;
    }
    m_closing = true;
    m_incSearch->stop();
    // Every result other than 1, that is any non-selection, lets the core recheck the previous
    // data.
    if (result != 1) {
        m_core.recheckPrevious();
    }
    m_core.close();
    m_closing = false;
    TBSDI::done(result);
}

void TDataSentakuBox::chooseCurrent()
{
    const int row = currentRow();
    // Needs both the select permission and a current row.
    if (!m_buttons.select || row < 0) {
        return;
    }
    // The second argument is always true from this dialog. When the choice succeeds, the dialog
    // closes with 1.
    if (m_core.choose(row, true)) {
        done(1);
        return;
    }
    // A refused row may have been marked damaged.
    showRows(row);
}

void TDataSentakuBox::headerClicked(int column)
{
    // Header clicks beyond the version column are ignored. After the core handles a click, the
    // list shows from row 0.
    if (column < 0 || column > sentaku_col::kVersion) {
        return;
    }
    m_core.headerClick(column);
    showRows(0);
}

void TDataSentakuBox::cellClicked(const QModelIndex& index)
{
    // Only the lock-icon column, and only in server mode, reacts to a single click.
    if (!index.isValid() || index.column() != sentaku_col::kLockIcon ||
        !isServerMode(ApplicationState().ServerMode)) {
        return;
    }
    m_core.lockClick(index.row());
    showRows(index.row());
}

void TDataSentakuBox::showStateBox(const DataStateMessage& message)
{
    TMessageBoxInfoRec record;
    InitMessageBoxInfoRec(record);
    record.Style = 1;
    record.Caption = q(message.caption);
    record.Text = q(message.mainText);
    record.TextColor = 0x0000FFu;
    // Each detail line becomes one entry of the message box's details.
    for (const std::string& line : message.details) {
        record.Details << q(line);
    }
    ShowMessageBox(record);
}

bool TDataSentakuBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // Deferred with a zero timer so that hasFocus() reflects the new focus when the
            // buttons are recomputed.
            QTimer::singleShot(0, this, [this] { SetCommandButton(); });
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Return or Enter is accepted with no modifier other than the keypad flag. It chooses
            // only when a row is current, but it is consumed either way so no default button
            // receives it.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                if (m_model->rowCount() > 0 && currentRow() >= 0) {
                    chooseCurrent();
                }
                return true;
            }
            // Shift stays allowed so that capital letters can be searched. incrementalCharacter
            // gives 0 for keys that do not search.
            const Qt::KeyboardModifiers others =
                key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
            if (others == Qt::NoModifier && m_model->rowCount() > 0) {
                const char character = incrementalCharacter(key);
                if (character != 0) {
                    m_incSearch->add(character);
                    return true;
                }
            }
        }
    }
    // While a place change is pending, leaving the combo triggers the load. It is deferred until
    // the focus change has finished.
    if (watched == m_cmbDataMan && event->type() == QEvent::FocusOut && m_placeChanging) {
        QTimer::singleShot(0, this, [this] { dataPlaceLeft(); });
    }
    return TBSDI::eventFilter(watched, event);
}

void TDataSentakuBox::keyPressEvent(QKeyEvent* event)
{
    // An F12 press is consumed without action. The choice runs in keyReleaseEvent, and the press
    // never reaches TBSDI.
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F12) {
        event->accept();
        return;
    }
    TBSDI::keyPressEvent(event);
}

void TDataSentakuBox::keyReleaseEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F12) {
        event->accept();
        chooseCurrent();
        return;
    }
    TBSDI::keyReleaseEvent(event);
}

void TDataSentakuBox::fillDataPlaces()
{
    m_cmbDataMan->clear();
    const QString names = q(m_places->namesText());
    if (!names.isEmpty()) {
        // The names come as one text separated by '\r'. An empty text adds no items, whereas
        // splitting it would add one empty item.
        m_cmbDataMan->addItems(names.split(QLatin1Char('\r')));
    }
    std::int32_t place = ApplicationState().ServerDataPlace;
    int index = m_places->indexOfRec(place);
    // A stored place missing from the list falls back to record 0. If that is missing too, the
    // index stays negative and the combo shows no selection.
    if (index < 0) {
        place = 0;
        index = m_places->indexOfRec(place);
    }
    m_cmbDataMan->setCurrentIndex(index);
    m_core.currentPlace = m_places->recAt(index);
    // A negative record is clamped to place 0.
    if (m_core.currentPlace < 0) {
        m_core.currentPlace = 0;
    }
    m_core.currentPlacePath = m_places->pathAt(index);
}

void TDataSentakuBox::dataPlaceChanged()
{
    // The grid and the search buttons stay disabled until dataPlaceLeft() loads the new place.
    m_placeChanging = true;
    m_btnDataMan->setFocusPolicy(Qt::StrongFocus);
    m_search->setEnabled(false);
    m_searchCancel->setEnabled(false);
    m_grid->setEnabled(false);
    SetCommandButton();
}

void TDataSentakuBox::dataPlaceLeft()
{
    // Runs only once for each pending change, both from the deferred focus-out and from
    // dataManClicked().
    if (!m_placeChanging) {
        return;
    }
    m_placeChanging = false;
    const int index = m_cmbDataMan->currentIndex();
    m_core.currentPlace = std::max(0, m_places->recAt(index));
    m_core.currentPlacePath = m_places->pathAt(index);
    m_btnDataMan->setFocusPolicy(Qt::ClickFocus);
    m_grid->setEnabled(true);
    // A count above 0 means data was loaded. Only then does the grid take the focus, but the rows
    // are shown in every case.
    const bool loaded = m_core.loadAndFilter() > 0;
    m_core.display();
    showRows(0);
    if (loaded) {
        m_grid->setFocus();
        SetCommandButton();
    }
}

void TDataSentakuBox::dataManClicked()
{
    // The combo's choice is kept before the settings box runs, because that box can reorder or
    // remove places.
    const int selected = m_cmbDataMan->currentIndex();
    if (selected >= 0) {
        m_core.currentPlace = std::max(0, m_places->recAt(selected));
    }
    TDataPlaceBox box(m_module, this);
    // Only a result of 1 rebuilds the combo. The list is refilled with signals blocked so that the
    // rebuild starts no place change.
    if (box.execute() == 1) {
        const QSignalBlocker block(m_cmbDataMan);
        m_cmbDataMan->clear();
        const QString names = q(m_places->namesText());
        if (!names.isEmpty()) {
            m_cmbDataMan->addItems(names.split(QLatin1Char('\r')));
        }
        const int index = m_places->indexOfRec(m_core.currentPlace);
        // If the current place has gone, the box falls back to place 0 and forces a load of it
        // through the pending flag.
        if (index < 0) {
            m_core.currentPlace = 0;
            m_core.currentPlacePath = m_places->pathOfRec(0);
            m_cmbDataMan->setCurrentIndex(m_places->indexOfRec(0));
            m_placeChanging = true;
            dataPlaceLeft();
        } else {
            m_cmbDataMan->setCurrentIndex(index);
        }
    }
    SetCommandButton();
}

void TDataSentakuBox::kyoyuAutoClicked()
{
    // The state changes even when saving fails. The warning then carries the store's error text.
    ApplicationState().SharedAutoTransfer = m_kyoyuAuto->isChecked();
    std::string error;
    if (!saveSharedAutoTransfer(ApplicationState().OperatorCode, m_kyoyuAuto->isChecked(), error)) {
        showMessage(MessageKind::Warning,
                    "共有データの自動化の設定を保存できませんでした。\r" + error);
    }
    m_grid->setFocus();
    SetCommandButton();
}

int TDataSentakuBox::parentRowOf(int row) const
{
    const SentakuRow& shown = m_core.rows().at(static_cast<std::size_t>(row));
    // A child row counts back to its parent: row 7 with childIndex 2 gives row 5. at() throws for
    // a row outside the list.
    return shown.child ? row - static_cast<int>(shown.childIndex) : row;
}

void TDataSentakuBox::kyoyuDownClicked()
{
    const int row = currentRow();
    const TDataListRec* record = m_core.recordAt(row);
    if (!m_kyoyuDown->isEnabled() || record == nullptr) {
        return;
    }
    // Rows with NETDRIVE 1 already hold shared data and are taken directly. Every other row goes
    // through choosing a shared data set into it.
    if (record->NETDRIVE == 1) {
        takeSharedRow(row);
    } else {
        takeIntoEmptyRow(row);
    }
}

void TDataSentakuBox::takeSharedRow(int row)
{
    if (showMessage(MessageKind::Confirmation, "共有データの取得を行います。よろしいですか？",
                    MessageButtons::YesNo) != MessageResult::Yes) {
        return;
    }
    // A child row acts for its parent, whose row comes first.
    const int parentRow = parentRowOf(row);
    TxAnimeProgressDialog progress(q(transfer_texts::kReceivingCaption),
                                   q(transfer_texts::kReceivingText), this);
    progress.start();
    // A refused take leaves the server's marks as they were: they may be
    // another computer's hold.
    m_core.takeShared(row);
    showRows(parentRow);
    flushInputMessages(this);
    progress.finish();
}

void TDataSentakuBox::takeIntoEmptyRow(int row)
{
    // A row that already shows a name is refused. Only empty rows can receive shared data.
    if (!m_core.rows().at(static_cast<std::size_t>(row)).texts[sentaku_col::kName].empty()) {
        showMessage(MessageKind::Information,
                    "選択したフォルダには既にデータが登録されています。\r", MessageButtons::Yes);
        return;
    }
    // The server box is created once as a child and then reused.
    if (m_serverBox == nullptr) {
        m_serverBox = new TServerSentakuBox(m_module, this);
    }
    // The dialog hides while the server box runs, without ending its own loop.
    hideKeepingLoop(this);
    // The stored server path goes in trimmed. Only a result of 1 fetches the data.
    if (m_serverBox->execute(TrimAll(ApplicationState().SharedServerPath)) == 1) {
        TxAnimeProgressDialog progress(q(transfer_texts::kReceivingCaption),
                                       q(transfer_texts::kReceivingText), this);
        progress.start();
        m_core.rememberSharedLocation(m_serverBox->chosenLocation());
        m_core.takeSharedInto(row, m_serverBox->chosenFolder(), m_serverBox->chosenName());
        showRows(row);
        progress.finish();
    }
    // Back without choosing the current data again; the grid's focus comes
    // without the cell-click action.
    bringToFront(this);
    m_grid->setFocus();
    SetCommandButton();
}

void TDataSentakuBox::kyoyuUpClicked()
{
    const int row = currentRow();
    if (!m_kyoyuUp->isEnabled() || m_core.recordAt(row) == nullptr) {
        return;
    }
    // The parent row is computed before checkBeforeKeep, which can change the rows.
    const int parentRow = parentRowOf(row);
    switch (m_core.checkBeforeKeep(row)) {
        // A damaged row is only redisplayed with its new state, without a message.
        case DataSentaku::KeepCheck::Damaged:
            showRows(row);
            break;
        case DataSentaku::KeepCheck::FamilyDamaged:
            showRows(row);
            showFramedMessage(
                MessageKind::Information,
                "合算・分散データに破損したデータが存在するため、共有データの保管を"
                "中止します。\r"
                "データのバックアップを行っている場合は、適正な方法で破損前の状態へ"
                "戻して下さい。\r"
                "ご不明な点がございましたら、お問い合わせ先をご確認の上ご連絡下さい。");
            break;
        case DataSentaku::KeepCheck::Go: {
            if (showMessage(MessageKind::Confirmation,
                            "共有データの保管を行います。よろしいですか？",
                            MessageButtons::YesNo) != MessageResult::Yes) {
                break;
            }
            TxAnimeProgressDialog progress(q(transfer_texts::kSendingCaption),
                                           q(transfer_texts::kSendingText), this);
            progress.start();
            // The row shows what the list holds afterwards: kept only when
            // the data set really went back.
            m_core.keepShared(row);
            showRows(parentRow);
            progress.finish();
            break;
        }
    }
    bringToFront(this);
    SetCommandButton();
}

void TDataSentakuBox::dataInfoClicked()
{
    const int row = currentRow();
    // A Refuse step shows its text. No step other than Go goes further.
    const DataInfoStart start = startDataInfo(m_grid->isEnabled(), m_core.recordAt(row));
    if (start.step == ToolStep::Refuse) {
        showFramedMessage(MessageKind::Information, start.refusal);
    }
    if (start.step != ToolStep::Go) {
        return;
    }
    // A true result from the check means the row changed, so it is redisplayed before the detail
    // box opens.
    if (start.checkFirst && m_core.checkBeforeDetail(row)) {
        showRows(row);
    }
    TDataSyosaiInfoBox box(m_module, this);
    // The detail box works on the core's input for the row, and its result goes back to the core.
    m_core.finishDetail(row, box.execute(m_core.detailInputOf(row)));
    showRows(row);
}

void TDataSentakuBox::listUpdateClicked()
{
    const ListUpdateStart start = startListUpdate(m_grid->isEnabled());
    if (start.step == ToolStep::Refuse) {
        showFramedMessage(MessageKind::Information, start.refusal);
        return;
    }
    if (showMessage(MessageKind::Confirmation, start.question, MessageButtons::YesNo) !=
        MessageResult::Yes) {
        return;
    }
    TxAnimeProgressDialog progress(QStringLiteral("更新中"),
                                   QStringLiteral("データリストの更新中…"), this,
                                   TxAnimeProgressDialog::Cancel::Offered);
    progress.start();
    // Server mode reloads the list first, keyed by the current row. rowAt(0) keeps the top visible
    // row in place.
    if (isServerMode(ApplicationState().ServerMode)) {
        const int top = m_grid->rowAt(0);
        showRows(m_core.reload(m_core.keyOf(currentRow())), top);
    }
    // The first callback reports each row number to the progress dialog. The second keeps events
    // flowing and stops the update once the user cancels.
    m_core.updateRows(
        [&progress](std::size_t r) { progress.setInfo(q(listUpdateProgressText(r))); },
        [&progress] {
            QApplication::processEvents();
            return progress.cancelled();
        });
    showRows(currentRow());
    flushInputMessages(this);
    progress.finish();
}

}  // namespace rendo::gui

namespace rendo {

// Registers a factory under the process name. The module is captured by reference, so it must
// outlive every use of the factory.
void registerDataSelection(TDM& module)
{
    registerProcess("VzDataSenkaku", [&module]() -> std::unique_ptr<IProcessForm> {
        return std::make_unique<gui::TDataSentakuBox>(module);
    });
}

}  // namespace rendo

// Compiled here, not with the library's other meta-objects, so that programs
// that link the library without the data selection do not pull it in.
#include "moc_TDataSentakuBox.cpp"
