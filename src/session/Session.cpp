/*
 * Runs an operator's session against the shared TDM module: logon, settings, one data set and the
 * close-down. Flags record what is held, so each release step runs only for what was taken.
 * connectDataSet keeps a fixed order: use guard and recorded state, attach, rights, version, then
 * company information. Every failure after the attach releases the data set again. mirror copies
 * the chosen folder and company information into process-wide state after each choice and each
 * successful connection. closeDown clears each flag before acting on it.
 */
#include "session/Session.h"

#include <exception>
#include <optional>
#include <utility>

#include "common/ApplicationState.h"
#include "common/UserMessages.h"
#include "database/CompanySettings.h"
#include "database/DataUse.h"
#include "database/OperatorSettings.h"
#include "database/SharedTransferSetting.h"
#include "database/TDM.h"
#include "session/VersionCompare.h"

namespace rendo {

Session::Session(TDM& module) : m_module(module) {}

Session::~Session()
{
    closeDown();
}

bool Session::logOn(ConnectionKind kind, std::string_view operatorCode, std::string_view password,
                    LogonMessageStyle style)
{
    const LogonResult result = checkLogon(m_module, kind, operatorCode, password);
    // Recorded for every outcome, so the caller can tell a wrong code from a failed check.
    m_lastLogonOutcome = result.outcome;
    if (result.outcome == LogonOutcome::Success) {
        m_loggedOn = true;
        m_logonAttachment = result.attachmentId;
        m_operator = result.logonOperator;
        return true;
    }
    std::string text = logonMessage(result, kind, style);
    // The dialog stays without a word for an answer it does not know; a
    // command ends, and says why.
    if (text.empty() && result.outcome == LogonOutcome::Unanswered &&
        style == LogonMessageStyle::Command) {
        text = "ログイン処理に失敗しました。";
    }
    // A failure during the check has been reported already.
    if (!text.empty()) {
        if (result.outcome == LogonOutcome::ConnectFailed && style == LogonMessageStyle::Dialog) {
            // A window shows the reasons line by line in the framework's box.
            showFramedMessage(MessageKind::Information, text);
        } else {
            showMessage(MessageKind::Error, text);
        }
    }
    // m_loggedOn is never set on a refusal, so this detach is the only cleanup, and closeDown
    // later removes no logon record.
    disconnectSystem();
    return false;
}

bool Session::loadOperatorSettings()
{
    // On failure neither the era table nor the shared auto-transfer setting is loaded; that
    // setting is keyed by the operator code held in ApplicationState.
    if (!fnGetSysDef(m_module)) {
        return false;
    }
    LoadEraTable(m_module);
    ApplicationState().SharedAutoTransfer = loadSharedAutoTransfer(ApplicationState().OperatorCode);
    return true;
}

void Session::chooseDataFolder(const std::string& folder)
{
    // The release happens before m_dataFolder changes, so AccDatDisconnect names the folder that
    // was connected.
    if (m_dataConnected) {
        releaseDataSet();
    }
    m_dataFolder = folder;
    // Only DataDir reflects the new choice here; the mirrored company information stays that of
    // the data set connected last, until the next successful connection.
    mirror();
}

DataConnection Session::connectDataSet(const std::string& folder, const std::string& minDataVersion)
{
    TSystemDef& state = ApplicationState();
    chooseDataFolder(folder);
    // Cleared first, so a failed connection leaves no version of an earlier data set in the shared
    // state.
    state.DataVersion.clear();
    {
        // The guard lives only inside this block: it covers reading the recorded state and the
        // attach, and is released before the rights and version checks.
        std::optional<DataUseGuard> guard;
        if (state.ServerMode == ServerModeKind::StandAlone) {
            guard.emplace(m_dataFolder);
            m_refusedStatus = recordedUse(m_dataFolder);
            if (m_refusedStatus.Status != DataStatusFree) {
                // Nothing is attached on this return, and m_dataConnected is already false after
                // chooseDataFolder.
                return DataConnection::InUse;
            }
        }
        m_dataConnected = m_module.fnAccDatConnected(state.HostName, m_dataFolder, true);
    }
    if (!m_dataConnected) {
        return DataConnection::Failed;
    }
    // From here on, every failure releases the data set, so m_dataConnected is false after every
    // result other than Connected.
    if (!HasDataRights(m_module, m_operator)) {
        releaseDataSet();
        return DataConnection::NoRights;
    }
    state.DataVersion = fnGetDataBaseVer(m_module);
    if (!CompareVersions(state.DataVersion, minDataVersion)) {
        releaseDataSet();
        return DataConnection::OldDataVersion;
    }
    // Without the company's facts neither the list nor the export could be
    // made.
    ConnectedDataInfoRec info;
    // The information is read into a local, so m_companyInfo keeps the previous data set's facts
    // when the read fails.
    if (!fnGetAccInfo(m_module, info)) {
        releaseDataSet();
        return DataConnection::InfoUnreadable;
    }
    m_companyInfo = std::move(info);
    mirror();
    return DataConnection::Connected;
}

void Session::releaseDataSet()
{
    m_module.AccDatDisconnect(m_dataFolder, true, false);
    m_dataConnected = false;
}

void Session::mirror()
{
    ApplicationState().DataDir = m_dataFolder;
    ConnectedDataInfo() = m_companyInfo;
}

bool Session::closeDown() noexcept
{
    const TSystemDef& state = ApplicationState();
    bool done = true;
    try {
        if (m_dataConnected) {
            // The flag is cleared before the work, so a throw or a second call does not repeat the
            // release.
            m_dataConnected = false;
            // The bookkeeping reads the open company database.
            if (!m_module.IBDatabaseDAT().isConnected()) {
                // The company database is attached again only when it is not open, and then done
                // carries the result of that attach.
                done = m_module.fnAccDatConnected(state.HostName, m_dataFolder, false);
            }
            m_module.AccDatDisconnect(m_dataFolder, true, false);
        }
        if (m_loggedOn) {
            m_loggedOn = false;
            const bool connected =
                m_module.IBDatabaseDEF().isConnected() ||
                m_module.fnAccDefConnected(state.HostName, ConnectFailure::Report);
            // Short-circuiting skips DeleteLogonInfo when the system database cannot be reached,
            // and a failed data release keeps done false.
            done = connected && DeleteLogonInfo(m_module, m_logonAttachment) && done;
            disconnectSystem();
        }
    } catch (const std::exception& error) {
        // Exceptions are reported and end the close-down early; the noexcept contract matters
        // because the destructor calls this.
        showMessage(MessageKind::Error, error.what());
        done = false;
    }
    return done;
}

void Session::disconnectSystem() noexcept
{
    try {
        if (m_module.IBTransactionDEF().isActive()) {
            // The open transaction is committed before the detach, so its work is kept.
            m_module.IBTransactionDEF().commit();
        }
        if (m_module.IBDatabaseDEF().isConnected()) {
            m_module.IBDatabaseDEF().detach();
        }
    } catch (const std::exception&) {
        // Detaching gives the connection up even when the server did not
        // answer; nothing is left to do.
    }
}

}  // namespace rendo
