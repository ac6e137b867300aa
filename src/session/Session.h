#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "database/ConnectedDataInfo.h"
#include "database/LogonCheck.h"
#include "database/TDataInfomation.h"

namespace rendo {

class TDM;

// How connecting a data set ended.
enum class DataConnection {
    Connected,
    // The company database could not be attached (reported by the module).
    Failed,
    // The logged-on operator may not use this data set.
    NoRights,
    // The data set's version is older than the exporter can read.
    OldDataVersion,
    // The company information could not be read (reported by the reader).
    InfoUnreadable,
    // Stand-alone: the data set's information records another use (or a
    // state that refuses it); refusedStatus() says which.
    InUse,
};

// One operator's session with the accounting databases, as the wizard and
// the headless command both run it: the logon, the operator's settings, one
// connected data set at a time, and the close-down with its bookkeeping.
// The windows only collect the choices and call these steps.
//
// The close-down runs from the destructor too, so every way out after the
// logon (a failure, a stop request) releases the data set with its close
// recorded, removes the logon record and disconnects the system database.
class Session {
public:
    explicit Session(TDM& module);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    TDM& module() { return m_module; }
    bool loggedOn() const { return m_loggedOn; }
    bool dataConnected() const { return m_dataConnected; }
    // How the last logOn ended: the logon dialog moves the focus on a wrong
    // code and closes on a failure of the check itself.
    LogonOutcome lastLogonOutcome() const { return m_lastLogonOutcome; }
    // The logged-on operator; empty before the logon.
    const LogonOperator& logonOperator() const { return m_operator; }
    // The data set chosen last: the connected one while dataConnected(),
    // after a release the one released, which the data selection offers
    // again; empty when none is chosen.
    const std::string& dataFolder() const { return m_dataFolder; }
    // The company information of the data set connected last, read as part
    // of its connection.
    const ConnectedDataInfoRec& companyInfo() const { return m_companyInfo; }

    // Checks the logon of the operator on the settings of kind and shows
    // the outcome's message, worded for a dialog or a command, on a refusal.
    // On a refusal the system database is let go again.
    bool logOn(ConnectionKind kind, std::string_view operatorCode, std::string_view password,
               LogonMessageStyle style = LogonMessageStyle::Dialog);
    // The logged-on operator's settings and the era table. A failure has been
    // reported; the caller ends the session.
    bool loadOperatorSettings();

    // Takes folder as the chosen data set (empty: none) without connecting
    // it; a data set held is released first.
    void chooseDataFolder(const std::string& folder);
    // Connects the company database in folder (which becomes the chosen data
    // set) with its use recorded, then checks the operator's right to it and
    // that its version reaches minDataVersion, and reads its company
    // information; a data set that fails a check, or whose information cannot
    // be read, is released again. Messages are the
    // caller's: each window or command words them its own way.
    //
    // Stand-alone, the data set's recorded state is read again and the use
    // recorded under the data set's use guard, so that of two programs taking
    // it up at once only one gets it.
    DataConnection connectDataSet(const std::string& folder, const std::string& minDataVersion);
    // The recorded state of the data set that connectDataSet refused as InUse.
    const TDataInfomationRec& refusedStatus() const { return m_refusedStatus; }
    // Releases the connected data set with its close recorded.
    void releaseDataSet();

    // Releases the data set, removes the logon record and disconnects the
    // system database, each only when this session holds it. True when all of
    // it succeeded; failures are reported on the way. Runs once.
    bool closeDown() noexcept;

private:
    void disconnectSystem() noexcept;
    // Copies the chosen data set and its company information into the
    // process-wide records the framework's dialogs read (DataDir and
    // ConnectedDataInfo); the road reads the values here.
    void mirror();

    TDM& m_module;
    bool m_loggedOn = false;
    // What the logon record names of this session: its close removes no
    // other program's record of the same operator.
    std::int64_t m_logonAttachment = 0;
    LogonOperator m_operator;
    bool m_dataConnected = false;
    std::string m_dataFolder;
    ConnectedDataInfoRec m_companyInfo;
    TDataInfomationRec m_refusedStatus;
    LogonOutcome m_lastLogonOutcome = LogonOutcome::Failed;
};

}  // namespace rendo
