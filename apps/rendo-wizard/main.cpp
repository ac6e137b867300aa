#include <QApplication>
#include <QThread>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "common/UserMessages.h"
#include "common/gui/QtUserMessages.h"
#include "database/ErrorReporter.h"
#include "database/TDM.h"
#include "platform/InstalledSettings.h"
#include "platform/Paths.h"
#include "platform/StopSignals.h"
#include "selection/gui/OperatorWindowLook.h"
#include "selection/gui/TDataSentakuBox.h"
#include "selection/gui/TLogonBox.h"
#include "shell/core/CallerArguments.h"
#include "shell/core/SingleStart.h"
#include "shell/gui/TForm1.h"
#include "shell/gui/WizardStart.h"

namespace {

// The first show's logon: logged on when the dialog initialised and closed
// with OK.
bool logOnWithDialog(QWidget* parent, rendo::Session& session)
{
    rendo::gui::TLogonBox logon(session, parent);
    return logon.initOk() && logon.exec() == QDialog::Accepted;
}

int runWizard(QApplication& application)
{
    std::vector<std::string> arguments;
    const QStringList given = QApplication::arguments();
    for (qsizetype i = 1; i < given.size(); ++i) {
        arguments.push_back(given.at(i).toStdString());
    }
    const auto parsed = rendo::parseCallerArguments(arguments);
    if (const auto* refusal = std::get_if<rendo::ArgumentRefusal>(&parsed)) {
        rendo::showMessage(rendo::MessageKind::Error, refusal->text);
        return 0;
    }
    const auto& caller = std::get<rendo::CallerArguments>(parsed);
    if (!rendo::gui::loadProfileOrTellCaller(caller, rendo::platform::executablePath())) {
        return 0;
    }
    rendo::gui::TForm1 form(caller, logOnWithDialog);
    if (!form.created() || !form.StartApplication()) {
        return 0;
    }
    // The data page's button opens the data selection by its process name.
    rendo::registerDataSelection(rendo::DM());
    // After a fatal database error (the server went away) the reporter has
    // told the user that the program ends, and it ends here: the server is
    // gone, so there is nothing left to close down, and the dialogs and the
    // flow still open would only fail one after another. The caller hears of
    // a failed run. A running export is left to fail by itself.
    rendo::setTerminateApplication([&form] {
        if (QThread::currentThread() != form.thread() || form.exporting()) {
            return;
        }
        form.endAfterFatalError();
        std::_Exit(1);
    });
    form.show();
    application.exec();
    rendo::setTerminateApplication({});
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Before the Firebird client can start a thread of its own.
    const rendo::platform::StopSignals stopSignals;
    // Started from the menu: the locations come from the settings files.
    rendo::platform::applyInstalledSettings();
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("連動ﾃﾞｰﾀの作成"));
    rendo::gui::QtUserMessages messages;
    rendo::setUserMessages(&messages);
    rendo::gui::installOperatorWindowLook();

    int status = 0;
    if (const auto lock = rendo::guardSingleStart()) {
        status = runWizard(application);
    }
    rendo::freeDM();
    rendo::setUserMessages(nullptr);
    return status;
}
