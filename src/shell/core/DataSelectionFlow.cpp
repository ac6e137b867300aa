#include "shell/core/DataSelectionFlow.h"

#include <cstdint>
#include <exception>

#include "common/ApplicationState.h"
#include "common/StopRequest.h"
#include "common/TextHelpers.h"
#include "common/UserMessages.h"
#include "database/CompanySettings.h"
#include "database/ConnectedDataInfo.h"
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
        update.lines = dataInfoLines(ConnectedDataInfo());
        try {
            LoadLinkSettings(m_session.module(), m_exporter.VariantCode);
        } catch (const fb::DatabaseError&) {
            // Shown by the loader; the data set stays connected.
        } catch (const std::exception& error) {
            showMessage(MessageKind::Error, error.what());
        }
    }
    if (ApplicationState().DataDir.empty()) {
        update.list = DataPageUpdate::List::Clear;
        update.lines.clear();
    }
    return update;
}

bool DataSelectionFlow::ConnectSelectedData(std::int32_t processingType)
{
    TSystemDef& state = ApplicationState();
    // A data set still held is released while DataDir names it: the dialog
    // overwrites DataDir, and the close would be recorded for the new choice.
    if (m_session.dataConnected()) {
        m_session.releaseDataSet();
    }
    state.DataVersion.clear();
    m_previousSelection = state.DataDir;
    const std::string parameters =
        selectionParameters(processingType, m_exporter.DataKind, m_exporter.RequiredDataVerMajor);
    // Every round of the choice ends at a stop request, which also closes the
    // dialog: nothing more is chosen or connected, the close-down follows.
    const auto stopped = [&state] {
        if (stopSignal() == 0) {
            return false;
        }
        state.DataDir.clear();
        return true;
    };
    bool firstAttempt = true;
    while (!stopped()) {
        const bool confirmed = ProcessHook(kSelectionName, 1, parameters) == 1;
        if (stopped()) {
            break;
        }
        if (!confirmed && !firstAttempt) {
            state.DataDir = m_previousSelection;
        }
        if (TrimAll(state.DataDir).empty()) {
            return confirmed;
        }
        if (m_steps.convertSharePath && !m_steps.convertSharePath(state.DataDir)) {
            if (!chooseAgain(kSharePathChooseAgainQuestion)) {
                state.DataDir.clear();
                return false;
            }
            state.DataDir = m_previousSelection;
            continue;
        }
        if (runStep(m_steps.receiveSharedData) != 1) {
            // A cancelled dialog falls back on the previous selection: when
            // that one cannot be fetched either, the choice ends instead of
            // opening the dialog again and again.
            if (!confirmed) {
                state.DataDir.clear();
                return false;
            }
            state.DataDir = m_previousSelection;
            continue;
        }
        switch (connectChosen()) {
            case Attempt::Connected:
                return confirmed;
            case Attempt::GiveUp:
                state.DataDir.clear();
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
    TSystemDef& state = ApplicationState();
    runStep(m_steps.connectionStarts);
    DataConnection outcome = DataConnection::Failed;
    try {
        outcome = m_session.connectDataSet(state.DataDir, m_exporter.MinProgramVer);
        // The company's facts are part of a usable connection: without them
        // neither the list nor the export could be made.
        if (outcome == DataConnection::Connected &&
            !fnGetAccInfo(m_session.module(), ConnectedDataInfo())) {
            m_session.releaseDataSet();
            outcome = DataConnection::Failed;
        }
    } catch (...) {
        runStep(m_steps.connectionEnds);
        throw;
    }
    // The busy indicator goes before the question, which needs the keys.
    runStep(m_steps.connectionEnds);
    std::string question;
    switch (outcome) {
        case DataConnection::Connected:
            return Attempt::Connected;
        case DataConnection::Failed:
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
