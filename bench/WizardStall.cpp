// The wizard's longest event-loop stalls while it logs on and while it
// exports: the wizard runs offscreen on an installation (the environment of
// `rendo-sample env`), operator 10 logs on through the logon dialog, the data
// set in DATA_FOLDER is taken, and Finish writes OUTPUT. A 1 ms timer
// measures the longest gap between its ticks from OK to the end of the logon,
// and from Finish to the end of the export.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/ApplicationState.h"
#include "database/TDM.h"
#include "platform/Paths.h"
#include "selection/gui/TLogonBox.h"
#include "session/ProcessHook.h"
#include "session/Session.h"
#include "shell/core/StartUpChecks.h"
#include "shell/gui/TForm1.h"
#include "shell/gui/TxWizard.h"

namespace {

// The data selection of this run: the folder given on the command line.
class GivenDataSet final : public rendo::IProcessForm {
public:
    explicit GivenDataSet(std::string folder) : m_folder(std::move(folder)) {}
    void SetParams(const std::vector<std::string>&) override {}
    std::int32_t Execute(std::uint8_t) override
    {
        rendo::ApplicationState().DataDir = m_folder;
        return 1;
    }

private:
    std::string m_folder;
};

// The longest gap between the ticks of a 1 ms timer from its start.
class StallClock {
public:
    StallClock()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_ticker.start(1);
    }
    qint64 longest() const { return m_longest; }
    qint64 elapsed() const { return m_clock.elapsed(); }
    void stop() { m_ticker.stop(); }

private:
    QElapsedTimer m_clock;
    QTimer m_ticker;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

void waitFor(const std::function<bool()>& done)
{
    while (!done()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: rendo-wizard-stall DATA_FOLDER OUTPUT\n");
        return 2;
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    if (!rendo::loadProfile(rendo::platform::executablePath())) {
        return 1;
    }
    int status = 1;
    {
        qint64 logonStall = -1;
        rendo::gui::TForm1 form({}, [&logonStall](QWidget* parent, rendo::Session& session) {
            rendo::gui::TLogonBox logon(session, parent);
            logon.txtOpCode()->setText(QStringLiteral("10"));
            logon.txtPassword()->setText(QStringLiteral("admin"));
            // Shown first: showing runs the queued events, the click among
            // them, before the dialog's own loop would be there to end.
            logon.show();
            const StallClock clock;
            QTimer::singleShot(0, logon.OKBtn(), &QPushButton::click);
            const bool loggedOn = logon.exec() == QDialog::Accepted;
            logonStall = clock.longest();
            return loggedOn;
        });
        if (!form.created() || !form.StartApplication()) {
            return 1;
        }
        form.show();
        waitFor([&] { return form.loggedOn() || !form.isVisible(); });
        rendo::gui::TxWizard& wizard = form.wizard();
        wizard.nextClicked();
        const std::string folder = argv[1];
        rendo::registerProcess("VzDataSenkaku",
                               [folder] { return std::make_unique<GivenDataSet>(folder); });
        form.btnDataSentakuClick();
        if (rendo::ApplicationState().DataDir != folder) {
            std::fprintf(stderr, "rendo-wizard-stall: the data set was not connected\n");
            return 1;
        }
        wizard.nextClicked();
        form.findChild<QLineEdit*>("Edit4a")->setText(QString::fromLocal8Bit(argv[2]));
        wizard.nextClicked();
        if (wizard.currentPageName() != "page5") {
            std::fprintf(stderr, "rendo-wizard-stall: the confirmation page was not reached\n");
            return 1;
        }

        bool finished = false;
        bool written = false;
        QObject::connect(&form, &rendo::gui::TForm1::exportFinished,
                         [&](rendo::ExportResult result) {
                             finished = true;
                             written = result == rendo::ExportResult::Written;
                         });
        StallClock clock;
        QTimer::singleShot(0, &wizard, &rendo::gui::TxWizard::nextClicked);
        waitFor([&] { return finished; });
        clock.stop();
        std::printf("%lld %lld %lld\n", static_cast<long long>(clock.longest()),
                    static_cast<long long>(clock.elapsed()), static_cast<long long>(logonStall));
        status = written ? 0 : 1;
    }
    rendo::freeDM();
    return status;
}
