// The wizard's longest event-loop stall while it exports: the wizard runs
// offscreen on an installation (the environment of `rendo-sample env`),
// operator 10 logs on, the data set in DATA_FOLDER is taken, and Finish
// writes OUTPUT. A 1 ms timer measures the longest gap between its ticks from
// Finish to the end of the export.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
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
#include "shell/core/ProcessHook.h"
#include "shell/core/Session.h"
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
        rendo::gui::TForm1 form({}, [](QWidget*, rendo::Session& session) {
            return session.logOn(rendo::ConnectionKind::StandAlone, "10", "admin");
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

        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        bool finished = false;
        bool written = false;
        QObject::connect(&form, &rendo::gui::TForm1::exportFinished,
                         [&](rendo::ExportResult result) {
                             finished = true;
                             written = result == rendo::ExportResult::Written;
                         });
        clock.start();
        ticker.start(1);
        QTimer::singleShot(0, &wizard, &rendo::gui::TxWizard::nextClicked);
        waitFor([&] { return finished; });
        ticker.stop();
        const qint64 total = clock.elapsed();
        std::printf("%lld %lld\n", static_cast<long long>(longest), static_cast<long long>(total));
        status = written ? 0 : 1;
    }
    rendo::freeDM();
    return status;
}
