/*
 * Builds the export wizard dialog in code and drives it from logon to export and close-down. The
 * constructor lays out four pages, removes the ones the caller mode's flow does not list, and
 * fills their texts from the exporter. StartApplication then creates the session, the data-check
 * scope and the data-selection flow, and the first show queues the logon. Next clicks are checked
 * by the flow; Finish runs the export on a worker thread behind a modal progress dialog. Closing,
 * finishing, stop requests and a lost display end through closeDown, which acts once and releases
 * the data set before the session closes; after that the caller is told the close reason.
 */
#include "shell/gui/TForm1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <thread>
#include <utility>

#include "common/ApplicationState.h"
#include "common/StopRequest.h"
#include "common/UserMessages.h"
#include "common/gui/EnterPressesButton.h"
#include "common/gui/Fonts.h"
#include "common/gui/GuiThreadMessages.h"
#include "common/gui/TxAnimeProgressDialog.h"
#include "common/gui/WindowHelpers.h"
#include "database/TDM.h"
#include "database/TDataSentakuListCtl.h"
#include "extraction/THojinZeiGenkaDataExport.h"
#include "platform/SpecialFolders.h"
#include "session/Session.h"
#include "shell/core/ApplicationStartUp.h"
#include "shell/core/DataCheck.h"
#include "shell/core/DataSelectionFlow.h"
#include "shell/core/SelectionHandOver.h"
#include "shell/core/SharedDataTransfer.h"
#include "shell/core/StartUpChecks.h"
#include "shell/core/Summary.h"
#include "shell/gui/CallerWindowLink.h"
#include "shell/gui/ExitCloseDown.h"
#include "shell/gui/TxWizard.h"

namespace rendo::gui {
namespace {

// The wizard takes the top 380 pixels; the bevel at 384 and the button row at 400 fill the rest of
// this client area.
constexpr int kClientWidth = 677;
constexpr int kClientHeight = 439;
constexpr const char* kProgramDisplayName = "ソルテ連動コンポーネント";
// How often a stop request is looked for, and how long (in rounds of 50 ms)
// the wizard waits for the dialogs it closed to stay closed.
constexpr int kStopWatchInterval = 200;
constexpr int kStopFinishInterval = 50;
// 100 rounds of 50 ms give the closed dialogs about five seconds to stay closed before finishStop
// ends the process.
constexpr int kStopRounds = 100;

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// Joins with line feeds; an empty vector gives an empty string.
QString joined(const std::vector<std::string>& lines)
{
    QStringList list;
    for (const std::string& line : lines) {
        list.append(qs(line));
    }
    return list.join('\n');
}

// Each label made here wraps and is anchored top-left, so multi-line text fills its rectangle
// downward; the parent owns it.
QLabel* label(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* result = new QLabel(text, parent);
    result->setObjectName(name);
    result->setGeometry(geometry);
    result->setWordWrap(true);
    result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return result;
}

}  // namespace

// Returns early with m_created still false when the exporter has no target name or the product
// version check fails; the pages and buttons exist either way.
TForm1::TForm1(const CallerArguments& caller, LogonStep logonStep, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_caller(caller),
      m_logonStep(std::move(logonStep)),
      m_flow(caller.callerMode)
{
    setObjectName("Form1");
    EnterPressesButton::install(this);
    setFont(mappedFont(QStringLiteral("ＭＳ Ｐゴシック"), -13));
    setFixedSize(kClientWidth, kClientHeight);
    // Failed stays the reason until a path sets another, so an end that never reaches a deliberate
    // close reports failure.
    m_closeReason = CloseReason::Failed;
    createPages();
    createButtons();
    // Timers run in the modal loops of the dialogs too.
    m_stopWatch = new QTimer(this);
    // Polling stopSignal from a timer makes stop() run on the GUI thread, also inside the modal
    // loops of open dialogs.
    connect(m_stopWatch, &QTimer::timeout, this, [this] {
        if (stopSignal() != 0) {
            stop();
        }
    });
    m_stopWatch->start(kStopWatchInterval);
    m_stopFinish = new QTimer(this);
    connect(m_stopFinish, &QTimer::timeout, this, &TForm1::finishStop);
    // The link is made in every mode; it does nothing unless the caller's window exists, and only
    // caller mode holds the wizard over it.
    m_callerLink = std::make_unique<CallerWindowLink>(caller.callerWindow);
    if (caller.callerMode) {
        m_callerLink->holdOver(*this);
    }
    // Must follow createPages and createButtons: it needs both the pages and the navigation
    // buttons it hands to the wizard.
    removeAbsentPages();

    m_exporter =
        std::make_unique<THojinZeiGenkaDataExport>(caller.outputFileArg, caller.callerParam);
    // An empty target name is taken as a failed start-up: the error is shown and the form stays
    // uncreated.
    if (m_exporter->TargetName.empty()) {
        showMessage(MessageKind::Error,
                    "起動情報の初期化に失敗しました。アプリケーションを強制終了します。");
        return;
    }
    if (!checkProductVersion(*m_exporter)) {
        return;
    }
    m_documentsFolder = platform::GetDocumentsFolder();
    setWindowTitle(qs(m_exporter->Caption));
    const FirstPageTexts texts =
        firstPageTexts(m_exporter->ProgramName, m_exporter->TargetName, caller.callerMode);
    m_memo1a->setText(joined(texts.memo1a));
    m_memo1b->setText(joined(texts.memo1b));
    m_label2a->setText(qs(texts.label2a));
    m_label4a->setText(qs(texts.label4a));
    m_edit4a->setText(qs(m_exporter->ExportFile));

    m_created = true;
}

// Disarms the exit handler before anything else, so it cannot run while members are destroyed.
// closeDown does nothing when it has already run. The data selection, which holds the session, is
// freed before the session, and the caller is told last.
TForm1::~TForm1()
{
    m_exitCloseDown.reset();
    closeDown();
    m_dataSelection.reset();
    m_sharedTransfer.reset();
    m_dataList.reset();
    m_dataCheck.reset();
    m_session.reset();
    tellCaller();
}

// Only caller mode sends the notice; the close reason goes as its third value.
void TForm1::tellCaller()
{
    if (m_caller.callerMode) {
        m_callerLink->notify(m_caller.callerMessage, m_caller.callerParam,
                             static_cast<std::int32_t>(m_closeReason));
    }
}

// The pages are named page1, page2, page4 and page5; removeAbsentPages, nextClicking and
// pageChanged match them to the flow's pages by these names.
void TForm1::createPages()
{
    m_wizard = new TxWizard(this);
    m_wizard->setObjectName("Wizard1");
    m_wizard->setGeometry(0, 0, kClientWidth, 380);

    auto* page1 = new QWidget;
    auto* panel = new QFrame(page1);
    panel->setObjectName("Panel1");
    panel->setGeometry(24, 24, 629, 340);
    m_memo1a = label(panel, "Memo1a", {}, QRect(8, 8, 613, 60));
    m_memo1b = label(panel, "Memo1b", {}, QRect(8, 100, 613, 220));
    m_wizard->addWizardPage(page1, "page1");

    auto* page2 = new QWidget;
    m_label2a = label(page2, "Label2a", {}, QRect(24, 24, 629, 20));
    m_btnDataSentaku = new QPushButton(QStringLiteral("データ選択を開く"), page2);
    m_btnDataSentaku->setObjectName("btnDataSentaku");
    m_btnDataSentaku->setGeometry(24, 56, 160, 28);
    connect(m_btnDataSentaku, &QPushButton::clicked, this, &TForm1::btnDataSentakuClick);
    m_listDataInfo = new QTreeWidget(page2);
    m_listDataInfo->setObjectName("listDataInfo");
    m_listDataInfo->setGeometry(24, 96, 415, 180);
    m_listDataInfo->setColumnCount(2);
    m_listDataInfo->setHeaderLabels({QStringLiteral("項目"), QStringLiteral("内容")});
    m_listDataInfo->setRootIsDecorated(false);
    m_listDataInfo->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_listDataInfo->header()->setStretchLastSection(false);
    m_listDataInfo->setColumnWidth(0, 150);
    m_listDataInfo->setColumnWidth(1, 261);
    label(page2, "Label2c",
          QStringLiteral(
              "対象のデータが正しく指定されているか確認し、[次へ]をクリックしてください。"),
          QRect(24, 340, 629, 20));
    m_wizard->addWizardPage(page2, "page2");

    auto* page4 = new QWidget;
    m_label4a = label(page4, "Label4a", {}, QRect(24, 24, 629, 20));
    auto* group = new QGroupBox(QStringLiteral("中間ﾌｧｲﾙ"), page4);
    group->setObjectName("GroupBox4a");
    group->setGeometry(24, 56, 629, 64);
    m_edit4a = new QLineEdit(group);
    m_edit4a->setObjectName("Edit4a");
    m_edit4a->setGeometry(12, 26, 510, 24);
    m_bitBtn4a = new QPushButton(QStringLiteral("参照"), group);
    m_bitBtn4a->setObjectName("BitBtn4a");
    m_bitBtn4a->setGeometry(532, 25, 85, 26);
    connect(m_bitBtn4a, &QPushButton::clicked, this, &TForm1::BitBtn4aClick);
    label(page4, "Label4b",
          QStringLiteral(
              "中間ファイル名が正しく指定されているか確認し、[次へ]をクリックしてください。"),
          QRect(24, 340, 629, 20));
    m_wizard->addWizardPage(page4, "page4");

    auto* page5 = new QWidget;
    label(page5, "Memo5a",
          QStringLiteral("以上で設定が完了しました。\n"
                         "内容を確認し、よろしければ[完了]をクリックしてください。"),
          QRect(24, 24, 629, 40));
    m_memo5b = new QPlainTextEdit(page5);
    m_memo5b->setObjectName("Memo5b");
    m_memo5b->setGeometry(24, 76, 629, 288);
    m_memo5b->setReadOnly(true);
    m_memo5b->setFont(mappedFont(QStringLiteral("ＭＳ ゴシック"), -12));
    m_memo5b->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long paths wrap: the memo scrolls only vertically.
    m_memo5b->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_wizard->addWizardPage(page5, "page5");
}

void TForm1::createButtons()
{
    auto* line = new QFrame(this);
    line->setObjectName("Bevel1");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(8, 384, kClientWidth - 16, 4);

    // Auto-default is off, so keyboard focus alone never makes one of these buttons the dialog's
    // default.
    auto button = [this](const char* name, int x) {
        auto* result = new QPushButton(this);
        result->setObjectName(name);
        result->setGeometry(x, 400, 88, 27);
        result->setAutoDefault(false);
        return result;
    };
    m_button1 = button("Button1", 381);
    m_button2 = button("Button2", 473);
    m_btnCancel = button("btnCancel", 577);
    m_btnCancel->setText(QStringLiteral("ｷｬﾝｾﾙ"));
    connect(m_btnCancel, &QPushButton::clicked, this, &TForm1::cancelClick);

    // The wizard asks nextClicking before a Next step; a false answer keeps the current page.
    m_wizard->onNextClicking = [this] { return nextClicking(); };
    connect(m_wizard, &TxWizard::nextClick, this, &TForm1::nextClick);
    connect(m_wizard, &TxWizard::wizardPageChanged, this, &TForm1::pageChanged);

    // Keyboard order: the page's controls, then Back, Next, Cancel.
    setTabOrder(m_btnDataSentaku, m_listDataInfo);
    setTabOrder(m_edit4a, m_bitBtn4a);
    setTabOrder(m_button1, m_button2);
    setTabOrder(m_button2, m_btnCancel);
}

void TForm1::removeAbsentPages()
{
    // Each wizard page whose name is missing from the flow's page list is removed, so the page set
    // depends on the caller mode.
    const QStringList names = m_wizard->pageNames();
    for (const QString& name : names) {
        bool kept = false;
        for (const WizardPage page : m_flow.pages()) {
            kept = kept || name == QLatin1String(pageName(page));
        }
        if (!kept) {
            m_wizard->removeWizardPage(name);
        }
    }
    m_wizard->setNextButton(m_button2);
    m_wizard->setBackButton(m_button1);
    // Starts on the first remaining page once Next and Back are attached.
    m_wizard->setCurrentIndex(0);
}

// Returns false, creating nothing, when the application start-up fails. Otherwise the session and
// data selection exist from here on, and loggedOn, closeDown and btnDataSentakuClick check for
// them.
bool TForm1::StartApplication()
{
    if (!rendo::StartApplication()) {
        return false;
    }
    setWindowTitle(qs(m_exporter->Caption));
    TDM& module = DM();
    m_dataCheck = std::make_unique<DataCheckHookScope>(module);
    m_session = std::make_unique<Session>(module);
    DataSelectionSteps steps;
    // The steps are callbacks, so DataSelectionFlow reaches the data list, the shared transfer and
    // the busy dialog without knowing the form; the first two are created on first use.
    steps.convertSharePath = [this](const std::string& dataDir) {
        return sharePathConversion(dataList())(dataDir);
    };
    steps.receiveSharedData = [this] {
        return sharedTransfer().ReceiveSharedData(ApplicationState().SharedAutoTransfer);
    };
    steps.sendSharedData = [this] {
        return sharedTransfer().SendSharedData(ApplicationState().SharedAutoTransfer);
    };
    steps.connectionStarts = [this] { connectionStarts(); };
    steps.connectionEnds = [this] { connectionEnds(); };
    m_dataSelection = std::make_unique<DataSelectionFlow>(*m_session, *m_exporter, steps);
    return true;
}

bool TForm1::loggedOn() const
{
    return m_session && m_session->loggedOn();
}

void TForm1::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show arms the exit close-down and queues the logon; later shows do neither.
    if (m_firstShow) {
        m_firstShow = false;
        m_exitCloseDown = std::make_unique<ExitCloseDown>([this] { endWithoutDisplay(); });
        // Let the form paint before the logon dialog covers it.
        QTimer::singleShot(0, this, &TForm1::logOnStep);
    }
}

void TForm1::logOnStep()
{
    ApplicationState().AppDisplayName = kProgramDisplayName;
    // Fails without a session (StartApplication not run or failed) or without a logon step; the
    // operator settings must load too.
    bool ok = m_session && m_logonStep && m_logonStep(this, *m_session);
    if (ok && !m_session->loadOperatorSettings()) {
        ok = false;
    }
    if (ok) {
        // The dialogs opened from here on take the operator's display font.
        gui::applyOperatorFont();
        // The logon connected the database client, which registers exit handlers of its own;
        // renewing puts the close-down ahead of them.
        m_exitCloseDown->renew();
    }
    emit logonFinished(ok);
    if (!ok) {
        // A failed logon closes the dialog with the reason still Failed from the constructor.
        closeWith(m_closeReason);
        return;
    }
    // The keys go to the page shown; a control of a hidden page would take
    // them unseen.
    pageChanged();
}

bool TForm1::dataSelected() const
{
    // Data counts as selected only with a data folder, a live connection and at least one
    // information row on page 2.
    return m_session && !m_session->dataFolder().empty() && m_session->dataConnected() &&
           m_listDataInfo->topLevelItemCount() > 0;
}

bool TForm1::nextClicking()
{
    const QString name = m_wizard->currentPageName();
    // Page1 is used when the current page's name matches none of the flow's pages.
    WizardPage page = WizardPage::Page1;
    for (const WizardPage candidate : m_flow.pages()) {
        if (name == QLatin1String(pageName(candidate))) {
            page = candidate;
        }
    }
    const NextCheck check =
        m_flow.checkNext(page, {dataSelected(), m_edit4a->text().toStdString(), m_documentsFolder});
    // A warning blocks the step whatever check.allowed says, and may move the focus to the data
    // selection button.
    if (!check.warning.empty()) {
        showMessage(MessageKind::Warning, check.warning);
        if (check.focus == FocusTarget::DataSelectButton) {
            m_btnDataSentaku->setFocus();
        }
        return false;
    }
    // The hand-over and the summary run before the answer, so the summary page is filled before
    // the wizard shows it.
    if (check.handOver) {
        handOverSelection(*m_exporter, m_session->companyInfo(), m_session->dataFolder());
    }
    if (check.buildSummary) {
        buildSummary();
    }
    return check.allowed;
}

void TForm1::buildSummary()
{
    // In caller mode the export file keeps the caller's value, and the edit's text is not copied
    // back.
    if (!m_caller.callerMode) {
        m_exporter->ExportFile = m_edit4a->text().toStdString();
    }
    const std::vector<std::string> lines =
        BuildSummary(*m_exporter, m_session->companyInfo(), m_caller.callerMode, m_documentsFolder);
    m_memo5b->setPlainText(joined(lines));
}

void TForm1::pageChanged()
{
    const QString name = m_wizard->currentPageName();
    // Page 2 with an empty list focuses the selection button; otherwise the focus goes to Next on
    // every page but page 4, which focuses the file name.
    if (name == QLatin1String(pageName(WizardPage::Page2)) &&
        m_listDataInfo->topLevelItemCount() == 0) {
        m_btnDataSentaku->setFocus();
    } else if (name == QLatin1String(pageName(WizardPage::Page4))) {
        m_edit4a->setFocus();
    } else {
        m_button2->setFocus();
    }
}

void TForm1::btnDataSentakuClick()
{
    if (!m_dataSelection) {
        return;
    }
    // The flow decides the list change: Keep leaves the rows, Clear empties them, and Replace
    // rebuilds them from key and value pairs.
    const DataPageUpdate update = m_dataSelection->btnDataSentakuClick();
    switch (update.list) {
        case DataPageUpdate::List::Keep:
            break;
        case DataPageUpdate::List::Clear:
            m_listDataInfo->clear();
            break;
        case DataPageUpdate::List::Replace:
            m_listDataInfo->clear();
            for (const auto& [key, value] : update.lines) {
                auto* item = new QTreeWidgetItem(m_listDataInfo, {qs(key), qs(value)});
                // Enabled only: the rows can be neither selected nor edited.
                item->setFlags(Qt::ItemIsEnabled);
            }
            break;
    }
}

void TForm1::connectionStarts()
{
    busyStarts("接続中", "会計データに接続中です…");
}

// After the display is gone no dialog is created. Any earlier busy dialog is deleted first, so at
// most one exists.
void TForm1::busyStarts(const char* caption, const char* text)
{
    if (m_displayGone) {
        return;
    }
    delete m_connecting;
    m_connecting =
        new TxAnimeProgressDialog(QString::fromUtf8(caption), QString::fromUtf8(text), this);
    m_connecting->start();
}

TDataSentakuListCtl& TForm1::dataList()
{
    if (!m_dataList) {
        m_dataList = std::make_unique<TDataSentakuListCtl>(DM());
    }
    return *m_dataList;
}

SharedDataTransfer& TForm1::sharedTransfer()
{
    // The transfer's busy display reuses the form's busy dialog, so connections and shared
    // transfers show the same one and end it the same way.
    if (!m_sharedTransfer) {
        SharedTransferDisplay display;
        display.busyStarts = [this](const char* caption, const char* text) {
            busyStarts(caption, text);
        };
        display.busyEnds = [this] { connectionEnds(); };
        m_sharedTransfer = std::make_unique<SharedDataTransfer>(dataList(), display);
    }
    return *m_sharedTransfer;
}

void TForm1::releaseAndSend()
{
    // Nothing to release without a connected session.
    if (!m_session || !m_session->dataConnected()) {
        return;
    }
    // The data set is released before the shared data is sent back.
    try {
        m_session->releaseDataSet();
        sharedTransfer().SendSharedData(ApplicationState().SharedAutoTransfer);
    } catch (const std::exception& error) {
        // The close-down goes on; the data set stays here and says so.
        showMessage(MessageKind::Warning, error.what());
    } catch (const StopRequested&) {
        // Already closing down.
    }
}

void TForm1::connectionEnds()
{
    // Each connection end renews the exit handler, since a new connection may have registered
    // client handlers after it.
    if (m_exitCloseDown) {
        m_exitCloseDown->renew();
    }
    if (m_connecting == nullptr) {
        return;
    }
    m_connecting->finish();
    delete m_connecting;
    m_connecting = nullptr;
}

void TForm1::BitBtn4aClick()
{
    QFileDialog dialog(this, QStringLiteral("中間ﾌｧｲﾙの指定"), qs(m_documentsFolder));
    dialog.setObjectName("SaveDialog1");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog matches names without regard to case, so "*.xml" takes the
    // ".XML" files too; "(*)" is what "*.*" means on the original platform.
    dialog.setNameFilters(
        {QStringLiteral("中間ﾌｧｲﾙ (*.xml)"), QStringLiteral("すべてのﾌｧｲﾙ(*.*) (*)")});
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QString current = m_edit4a->text();
    // The current name is preselected only when it names an existing file.
    if (!current.isEmpty() && QFileInfo(current).isFile()) {
        dialog.selectFile(current);
    }
    // An accepted dialog with no selected file leaves the edit unchanged.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        m_edit4a->setText(dialog.selectedFiles().constFirst());
    }
}

// Only the Finish step runs the export; page changes reach the form through pageChanged.
void TForm1::nextClick(bool finalState)
{
    if (finalState) {
        runExport();
    }
}

void TForm1::runExport()
{
    // While the progress dialog's loop runs, a second Finish click would otherwise start a second
    // export.
    if (m_running) {
        return;
    }
    m_running = true;
    // The worker clears m_workerBusy itself; endWithoutDisplay reads it, possibly during exit
    // while the export is still running.
    m_workerBusy = true;
    TxAnimeProgressDialog progress(QStringLiteral("連動データの作成中"),
                                   QStringLiteral("連動データの作成中です…"), this);
    std::optional<ExportResult> result;
    std::string error;
    bool stopped = false;
    {
        // While the worker runs, the messages it shows are carried to the GUI thread; the scope
        // ends after the join and restores the previous handler.
        const GuiThreadMessages messages(this);
        std::thread worker([&] {
            try {
                const StopPoints stopPoints;
                result = RunExport(*m_exporter, m_documentsFolder);
            } catch (const StopRequested&) {
                // A stop request comes out as StopRequested: the form records the stop and keeps
                // its message for finishExport.
                stopped = true;
                error = StopRequested::message();
            } catch (const std::exception& failure) {
                error = failure.what();
            }
            // Finishing the dialog is queued to the GUI thread, which ends progress.exec() below;
            // the worker does not touch the dialog directly.
            QMetaObject::invokeMethod(&progress, &TxAnimeProgressDialog::finish,
                                      Qt::QueuedConnection);
            m_workerBusy = false;
        });
        progress.exec();
        // The dialog ends only after the worker queued its finish, so the join waits at most for
        // the worker's last statement.
        worker.join();
    }
    m_running = false;
    // Runs after m_running is cleared, so that a closeWith from here is not ignored by closeEvent.
    finishExport(result, error);
    if (stopped) {
        // A stopped export has shown its message in finishExport and now closes the form as
        // Failed.
        closeWith(CloseReason::Failed);
    }
}

void TForm1::finishExport(std::optional<ExportResult> result, const std::string& error)
{
    // No result means RunExport threw; error holds its message.
    if (!result) {
        // Not the exporter's own error: shown as the application shows any.
        showMessage(MessageKind::Error, error);
        emit exportFinished(ExportResult::Failed);
        return;
    }
    switch (*result) {
        case ExportResult::Written:
            if (!m_caller.callerMode) {
                showMessage(MessageKind::Information, kCreatedMessage);
            }
            emit exportFinished(*result);
            closeWith(CloseReason::Created);
            break;
        case ExportResult::Notice:
            // The wizard stays open, with the reason set to Cancelled.
            m_closeReason = CloseReason::Cancelled;
            emit exportFinished(*result);
            break;
        case ExportResult::Failed:
            showMessage(MessageKind::Error, kFailedMessage);
            emit exportFinished(*result);
            closeWith(CloseReason::Failed);
            break;
        case ExportResult::SaveFailed:
            // The cause has been shown; the user may pick another file.
            emit exportFinished(*result);
            break;
    }
}

void TForm1::cancelClick()
{
    // Cancel does nothing during an export.
    if (m_running) {
        return;
    }
    if (showMessage(MessageKind::Information, kCancelQuestion, MessageButtons::YesNo) ==
        MessageResult::Yes) {
        closeWith(CloseReason::Cancelled);
    }
}

void TForm1::stop()
{
    // During an export the stop is put off: the stop watch keeps running and tries again on its
    // next tick.
    if (m_running || m_stopping) {
        return;
    }
    m_stopping = true;
    m_stopWatch->stop();
    // The close-down waits until the code that opened the dialogs has seen
    // them close: it would otherwise go on against closed databases.
    closeOpenDialogs(this);
    m_stopFinish->start(kStopFinishInterval);
}

void TForm1::finishStop()
{
    ++m_stopRounds;
    // A count above zero means some dialogs are still open. After kStopRounds the process ends
    // outside Qt's close path, after closing down and telling the caller; a SIGTERM (15) gives
    // exit status 143.
    if (closeOpenDialogs(this) > 0) {
        if (m_stopRounds < kStopRounds) {
            return;
        }
        m_stopFinish->stop();
        m_closeReason = CloseReason::Failed;
        closeDown();
        tellCaller();
        std::_Exit(128 + stopSignal());
    }
    m_stopFinish->stop();
    // Once no dialog remains, the usual close path runs with Failed.
    closeWith(CloseReason::Failed);
}

void TForm1::endWithoutDisplay()
{
    // The display is gone: nothing can be shown or answered any more.
    setUserMessages(nullptr);
    m_displayGone = true;
    if (m_workerBusy) {
        // The export stops at its next stop point and leaves the databases.
        requestStop(SIGHUP);
        // Waits up to one minute, in 50 ms steps, for the worker to clear m_workerBusy.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (m_workerBusy && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // An export that would not stop still holds the databases.
    if (!m_closedDown && !m_workerBusy) {
        m_closeReason = CloseReason::Failed;
        closeDown();
    }
    // The caller is told even when the databases could not be closed.
    tellCaller();
}

// Only records failure and tells the caller; no close-down runs here.
void TForm1::endAfterFatalError()
{
    m_closeReason = CloseReason::Failed;
    tellCaller();
}

// Escape and other rejects ask the cancel question instead of closing at once.
void TForm1::reject()
{
    cancelClick();
}

void TForm1::closeWith(CloseReason reason)
{
    m_closeReason = reason;
    // Marks the close as the program's own, so closeEvent keeps the given reason.
    m_closingByProgram = true;
    close();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Closing is refused during an export.
    if (m_running) {
        event->ignore();
        return;
    }
    if (!m_closingByProgram) {
        // A close from the title bar or system menu counts as cancelled.
        m_closeReason = CloseReason::Cancelled;
    }
    m_closingByProgram = false;
    closeDown();
    // Not the dialog's own close handling: it would ask the cancel question.
    event->accept();
    // Ends the dialog's exec with Rejected whatever the close reason; the reason travels only in
    // m_closeReason.
    done(QDialog::Rejected);
}

void TForm1::closeDown()
{
    // Runs at most once, and only after StartApplication created the session.
    if (m_closedDown || !m_session) {
        return;
    }
    m_closedDown = true;
    releaseAndSend();
    m_session->closeDown();
}

}  // namespace rendo::gui
