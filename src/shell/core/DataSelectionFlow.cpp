#include "shell/core/DataSelectionFlow.h"

#include <cstdint>
#include <exception>

#include "common/ApplicationState.h"
#include "common/StopRequest.h"
#include "common/TextHelpers.h"
#include "common/UserMessages.h"
#include "database/TDataSentakuListCtl.h"
#include "export/TComDataExport.h"
#include "firebird/DatabaseError.h"
#include "session/ProcessHook.h"
#include "session/Session.h"
#include "shell/core/DataInfoLines.h"
#include "shell/core/LinkSettings.h"

namespace rendo {
namespace {

constexpr const char* kSelectionName = "VzDataSenkaku";

bool chooseAgain(const std::string& question)
{
    return showMessage(MessageKind::Confirmation, question, MessageButtons::OkCancel) ==
           MessageResult::Ok;
}

std::int32_t runStep(const std::function<std::int32_t()>& step)
{
    return step ? step() : 1;
}

void runStep(const std::function<void()>& step)
{
    if (step) {
        step();
    }
}

}  // namespace

std::string selectionParameters(std::int32_t processingType, std::int32_t dataKind,
                                const std::string& requiredDataVerMajor)
{
    std::string text = "SyoriType=" + std::to_string(processingType) + "\rJyokenSet=1\r";
    switch (dataKind) {
        case 1:
            text += "DataType=-13\rCodeType=0\r";
            break;
        case 2:
            text += "DataType=2\rCodeType=0\r";
            break;
        default:
            break;
    }
    return text + "DataVerMajor=" + requiredDataVerMajor;
}

std::string oldDataVersionQuestion(const std::string& minProgramVer)
{
    return "このプログラムで処理できるデータバージョンに達していません。\rデータバージョン:" +
           minProgramVer +
           "以降のデータを選択して下さい。\r\rデータ選択画面を開き、別のデータを選択しますか？\r";
}

DataSelectionFlow::DataSelectionFlow(Session& session, const TComDataExport& exporter,
                                     DataSelectionSteps steps)
    : m_session(session), m_exporter(exporter), m_steps(std::move(steps))
{
}

DataPageUpdate DataSelectionFlow::btnDataSentakuClick()
{
    if (m_session.dataConnected()) {
        m_session.releaseDataSet();
        runStep(m_steps.sendSharedData);
    }
    DataPageUpdate update;
    if (ConnectSelectedData(3)) {
        update.list = DataPageUpdate::List::Replace;
        update.lines = dataInfoLines(m_session.companyInfo());
        try {
            LoadLinkSettings(m_session.module(), m_exporter.VariantCode);
        } catch (const fb::DatabaseError&) {
            // Shown by the loader; the data set stays connected.
        } catch (const std::exception& error) {
            showMessage(MessageKind::Error, error.what());
        }
    }
    if (m_session.dataFolder().empty()) {
        update.list = DataPageUpdate::List::Clear;
        update.lines.clear();
    }
    return update;
}

bool DataSelectionFlow::ConnectSelectedData(std::int32_t processingType)
{
    TSystemDef& state = ApplicationState();
    // A data set still held is released before the dialog names another.
    if (m_session.dataConnected()) {
        m_session.releaseDataSet();
    }
    state.DataVersion.clear();
    m_previousSelection = m_session.dataFolder();
    const std::string parameters =
        selectionParameters(processingType, m_exporter.DataKind, m_exporter.RequiredDataVerMajor);
    // Every round of the choice ends at a stop request, which also closes the
    // dialog: nothing more is chosen or connected, the close-down follows.
    const auto stopped = [this] {
        if (stopSignal() == 0) {
            return false;
        }
        m_session.chooseDataFolder("");
        return true;
    };
    bool firstAttempt = true;
    while (!stopped()) {
        const bool confirmed = ProcessHook(kSelectionName, 1, parameters) == 1;
        if (stopped()) {
            break;
        }
        // The dialog answers in the process-wide record.
        m_session.chooseDataFolder(confirmed || firstAttempt ? state.DataDir : m_previousSelection);
        if (TrimAll(m_session.dataFolder()).empty()) {
            return confirmed;
        }
        if (m_steps.convertSharePath && !m_steps.convertSharePath(m_session.dataFolder())) {
            if (!chooseAgain(kSharePathChooseAgainQuestion)) {
                m_session.chooseDataFolder("");
                return false;
            }
            m_session.chooseDataFolder(m_previousSelection);
            continue;
        }
        if (runStep(m_steps.receiveSharedData) != 1) {
            // A cancelled dialog falls back on the previous selection: when
            // that one cannot be fetched either, the choice ends instead of
            // opening the dialog again and again.
            if (!confirmed) {
                m_session.chooseDataFolder("");
                return false;
            }
            m_session.chooseDataFolder(m_previousSelection);
            continue;
        }
        switch (connectChosen()) {
            case Attempt::Connected:
                return confirmed;
            case Attempt::GiveUp:
                // A data set fetched for this attempt goes back too.
                runStep(m_steps.sendSharedData);
                m_session.chooseDataFolder("");
                return false;
            case Attempt::ChooseAgain:
                runStep(m_steps.sendSharedData);
                firstAttempt = false;
                break;
        }
    }
    return false;
}

DataSelectionFlow::Attempt DataSelectionFlow::connectChosen()
{
    runStep(m_steps.connectionStarts);
    DataConnection outcome = DataConnection::Failed;
    try {
        outcome = m_session.connectDataSet(m_session.dataFolder(), m_exporter.MinProgramVer);
    } catch (...) {
        runStep(m_steps.connectionEnds);
        // A data set fetched for this attempt does not stay out.
        runStep(m_steps.sendSharedData);
        throw;
    }
    // The busy indicator goes before the question, which needs the keys.
    runStep(m_steps.connectionEnds);
    std::string question;
    switch (outcome) {
        case DataConnection::Connected:
            return Attempt::Connected;
        case DataConnection::Failed:
        case DataConnection::InfoUnreadable:
        // Taken up by another program since the selection looked at it.
        case DataConnection::InUse:
            question = kConnectFailedQuestion;
            break;
        case DataConnection::NoRights:
            question = kNoRightsQuestion;
            break;
        case DataConnection::OldDataVersion:
            question = oldDataVersionQuestion(m_exporter.MinProgramVer);
            break;
    }
    return chooseAgain(question) ? Attempt::ChooseAgain : Attempt::GiveUp;
}

std::function<bool(const std::string& dataDir)> sharePathConversion(TDataSentakuListCtl& dataList)
{
    return [&dataList](const std::string& dataDir) {
        const ServerModeKind mode = ApplicationState().ServerMode;
        // Only a stand-alone installation takes data sets out of a shared
        // server; a database server's data sets have no share path.
        if (mode != ServerModeKind::StandAlone) {
            return true;
        }
        dataList.ServerMode = mode;
        std::string sharePath;
        std::int32_t sharedLock = 0;
        std::int32_t netDrive = 0;
        return dataList.ConvLocalPathToSharePath(dataDir, sharePath, sharedLock, netDrive);
    };
}

}  // namespace rendo
