// The data places of a client installation against a Firebird server over
// TCP: the removal check asks the server about the folders.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "database/TDM.h"
#include "database/TDataPlaceList.h"
#include "database/TDataSentakuListCtl.h"
#include "firebird/Cursor.h"
#include "firebird/Statement.h"
#include "firebird/TransactionScope.h"
#include "support/ModuleTestSupport.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

// Skips instead of failing when no test server is reachable or its udr folder, a sibling of the
// server's data folder, lacks librendo_fileop.so.
class DataPlaceListServerTest : public test::ModuleTest {
protected:
    void SetUp() override
    {
        test::ModuleTest::SetUp();
        const auto found = fb::test::testServer();
        if (!found) {
            GTEST_SKIP() << fb::test::kNoServerReason;
        }
        const fs::path udr = fs::path(found->dataDir).parent_path() / "udr";
        if (!fs::exists(udr / "librendo_fileop.so")) {
            GTEST_SKIP() << "the test server has no file plugin";
        }
        TSystemDef& state = ApplicationState();
        state.ServerMode = ServerModeKind::Client;
        // The host is written as "host/port".
        state.HostName = found->host + "/" + found->port;
        state.DbUser = "SYSDBA";
        state.DbPassword = "masterkey";
        // The folder sits under the server's canonical data folder with a unique name, so the
        // paths the server stores match m_folder exactly and folders made here are visible to the
        // server.
        m_folder = fs::canonical(found->dataDir).string() + "/" + fb::test::uniqueName("places");
        fs::create_directories(m_folder + "/sys");
        // Builds the system database with the server's UDR folder; the output is discarded and a
        // nonzero exit fails SetUp with the command shown.
        const std::string command = "'" RENDO_SOURCE_DIR "/db/create-database' system '" +
                                    m_folder + "/sys/ndaccdef.fdb' --udr '" + udr.string() +
                                    "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        state.SystemDir = m_folder + "/sys";
        // With DataListCnt 2, a created place gets two list rows, which is why two records are
        // expected below.
        ApplicationProfile().DataListCnt = 2;
        ASSERT_TRUE(DM().fnAccDefConnected("", ConnectFailure::Report));
    }

    void TearDown() override
    {
        freeDM();
        ApplicationProfile().DataListCnt = 0;
        ApplicationState().ServerMode = ServerModeKind::StandAlone;
        ApplicationState().HostName.clear();
        // m_folder is still empty when SetUp skipped before setting it, so nothing is removed.
        if (!m_folder.empty()) {
            std::error_code ignored;
            fs::remove_all(m_folder, ignored);
        }
        test::ModuleTest::TearDown();
    }

    std::string m_folder;
};

// A new place gets its data list on the server; while one of its folders
// exists there it cannot be removed, and once removed its list is gone.
TEST_F(DataPlaceListServerTest, APlaceIsCreatedCheckedAndRemovedOnTheServer)
{
    TDataPlaceList places(DM());
    ASSERT_TRUE(places.readAll());
    // After readAll on a fresh table, index 3 holds REC 3, as asserted.
    TDataPlaceEntry& entry = places.entries()[3];
    ASSERT_EQ(entry.REC, 3);
    entry.NAME = "支店";
    entry.state = TDataPlaceEntry::Created;
    places.saveChanges();
    const std::string& systemDir = ApplicationState().SystemDir;
    // Names are joined with "\r"; the standard place takes SystemDir as its name unless that is
    // longer than 40 characters.
    EXPECT_EQ(places.namesText(),
              (systemDir.size() > 40 ? std::string("標準の場所") : systemDir) + "\r支店");

    TDataSentakuListCtl store(DM());
    store.ServerMode = ServerModeKind::Client;
    store.SetDataPlace(3);
    store.Execute(0, 1, "", false);
    ASSERT_EQ(store.records.size(), 2U);
    // A place folder is SystemDir plus the two-digit REC, so place 3's second row is
    // ".../sys03/0002".
    EXPECT_EQ(store.records[1].PASNAME, m_folder + "/sys03/0002");

    // The check follows the folder on disk each time: false before it exists, true once created,
    // false again after removal.
    EXPECT_FALSE(places.placeHoldsData(3));
    fs::create_directories(m_folder + "/sys03/0002");
    EXPECT_TRUE(places.placeHoldsData(3));
    fs::remove_all(m_folder + "/sys03");
    EXPECT_FALSE(places.placeHoldsData(3));

    ASSERT_TRUE(places.readAll());
    places.entries()[3].NAME.clear();
    places.entries()[3].state = TDataPlaceEntry::Removed;
    places.saveChanges();
    // Removing the place deletes its list rows, and its cleared name drops it from indexOfRec.
    store.Execute(0, 1, "", false);
    EXPECT_TRUE(store.records.empty());
    EXPECT_EQ(places.indexOfRec(3), -1);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(DM().IBTransactionDEF().isActive());
}

}  // namespace
}  // namespace rendo
