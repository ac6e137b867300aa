#pragma once

#include <QDialog>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/core/CallerArguments.h"
#include "shell/core/ExportRun.h"
#include "shell/core/WizardFlow.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace rendo {
class Session;
class DataCheckHookScope;
class DataSelectionFlow;
class SharedDataTransfer;
class TDataSentakuListCtl;
class THojinZeiGenkaDataExport;
}  // namespace rendo

namespace rendo::gui {

class TxWizard;
class TxAnimeProgressDialog;
class CallerWindowLink;
class ExitCloseDown;

// The step that logs the operator on when the wizard is first shown: true
// when the operator is logged on in the session.
using LogonStep = std::function<bool(QWidget* parent, Session& session)>;

// The wizard window of the link: welcome, data selection, output file and
// confirmation pages, the export run under a busy dialog and the close-down
// of the session. The window maps the wizard logic of the core to widgets.
class TForm1 : public QDialog {
    Q_OBJECT

public:
    TForm1(const CallerArguments& caller, LogonStep logonStep, QWidget* parent = nullptr);
    ~TForm1() override;

    // The creation succeeded (exporter and product version); otherwise its
    // message has been shown and the process ends.
    bool created() const { return m_created; }
    // Folders, settings and the database module; false after its message.
    bool StartApplication();

    CloseReason closeReason() const { return m_closeReason; }
    bool loggedOn() const;
    THojinZeiGenkaDataExport& exporter() { return *m_exporter; }
    TxWizard& wizard() { return *m_wizard; }

    // A stop request (the form watches for one itself): closes every dialog
    // open over the wizard, then ends the wizard as a failed run with its
    // close-down, unless the export is running (it stops by itself). Should
    // a dialog keep coming back, the close-down runs where the code stands
    // and the process ends.
    void stop();
    // The export is running on its worker.
    bool exporting() const { return m_running; }
    // The program ends at once after a fatal database error: the caller
    // hears of a failed run now.
    void endAfterFatalError();

    // The data page's button: releases the data set held, opens the data
    // selection (again after a refusal the user wants to correct) and lists
    // the connected choice.
    void btnDataSentakuClick();

signals:
    // The logon ended (true: the wizard goes on).
    void logonFinished(bool loggedOn);
    // The export ran and its outcome was shown.
    void exportFinished(ExportResult result);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void createPages();
    void createButtons();
    void removeAbsentPages();
    void logOnStep();
    bool nextClicking();
    void nextClick(bool finalState);
    void pageChanged();
    void cancelClick();
    void BitBtn4aClick();
    void buildSummary();
    void runExport();
    void finishExport(std::optional<ExportResult> result, const std::string& error);
    bool dataSelected() const;
    void closeWith(CloseReason reason);
    void closeDown();
    void finishStop();
    void tellCaller();
    void endWithoutDisplay();
    void connectionStarts();
    void connectionEnds();
    void busyStarts(const char* caption, const char* text);
    SharedDataTransfer& sharedTransfer();
    TDataSentakuListCtl& dataList();
    // Releases the data set held and sends it back to the shared server.
    void releaseAndSend();

    CallerArguments m_caller;
    LogonStep m_logonStep;
    WizardFlow m_flow;
    std::string m_documentsFolder;
    std::unique_ptr<THojinZeiGenkaDataExport> m_exporter;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<DataCheckHookScope> m_dataCheck;
    std::unique_ptr<TDataSentakuListCtl> m_dataList;
    std::unique_ptr<DataSelectionFlow> m_dataSelection;
    std::unique_ptr<SharedDataTransfer> m_sharedTransfer;
    // The display went away: nothing may be shown any more.
    bool m_displayGone = false;
    std::unique_ptr<CallerWindowLink> m_callerLink;
    std::unique_ptr<ExitCloseDown> m_exitCloseDown;
    CloseReason m_closeReason = CloseReason::Failed;
    bool m_created = false;
    bool m_firstShow = true;
    bool m_closingByProgram = false;
    bool m_closedDown = false;
    bool m_running = false;
    std::atomic<bool> m_workerBusy{false};
    bool m_stopping = false;
    int m_stopRounds = 0;
    QTimer* m_stopWatch = nullptr;
    QTimer* m_stopFinish = nullptr;

    TxWizard* m_wizard = nullptr;
    QLabel* m_memo1a = nullptr;
    QLabel* m_memo1b = nullptr;
    QLabel* m_label2a = nullptr;
    QPushButton* m_btnDataSentaku = nullptr;
    QTreeWidget* m_listDataInfo = nullptr;
    QLabel* m_label4a = nullptr;
    QLineEdit* m_edit4a = nullptr;
    QPushButton* m_bitBtn4a = nullptr;
    QPlainTextEdit* m_memo5b = nullptr;
    QPushButton* m_button1 = nullptr;
    QPushButton* m_button2 = nullptr;
    QPushButton* m_btnCancel = nullptr;
    TxAnimeProgressDialog* m_connecting = nullptr;
};

}  // namespace rendo::gui
