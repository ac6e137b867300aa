// The data selection's take and keep on two sample installations sharing
// one folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "database/OperatorSettings.h"
#include "database/TDM.h"
#include "database/TDataInfomation.h"
#include "firebird/Cursor.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "platform/ClaimFile.h"
#include "platform/SharedDrives.h"
#include "selection/core/DataSentaku.h"
#include "support/ModuleTestSupport.h"
#include "support/ScopedEnvironment.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

// Builds one sample installation for computer PC-A, with its shared folder inside the test's
// temporary folder, points the process environment at it, and opens a DataSentaku over it, so
// every test starts from that selection's displayed rows.
class DataSentakuSharedTest : public test::ModuleTest {
protected:
    void SetUp() override
    {
        test::ModuleTest::SetUp();
        test::SampleSiteExtras extras;
        extras.sharedFolder = (m_folder.path() / "share").string();
        fs::create_directories(extras.sharedFolder);
        extras.computerName = "PC-A";
        m_site = std::make_unique<test::SampleSite>(m_folder.path() / "pc-a", 2, 1, extras);
        m_area = m_site->summary().sharedAreas.at(0);
        // Only the computer name and the shared drive list are carried from the sample's
        // environment into this process.
        for (const auto& [name, value] : m_site->environment()) {
            if (name == "RENDO_COMPUTER_NAME" || name == "RENDO_SHARED_DRIVES") {
                m_environment.set(name, value);
            }
        }
        // Points the drive letter file at the temporary folder instead of a file of the machine.
        m_environment.set("RENDO_SHARED_DRIVE_LETTERS", (m_folder.path() / "letters.ini").string());
        // Only the sample's folder is a shared drive, whatever the machine mounts.
        const fs::path mounts = m_folder.path() / "mountinfo";
        test::writeFile(mounts, "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
        m_environment.set("RENDO_MOUNTINFO", mounts.string());
        FillDefaultProfile(ApplicationProfile());
        TSystemDef& state = ApplicationState();
        state.SystemDir = m_site->layout().systemDir;
        state.DataRoot = m_site->layout().dataRoot;
        state.GroupId = 10000;
        state.OperatorCode = 100000010;
        state.OperatorNo = 10;
        // The system database must connect and its definitions must load before the selection can
        // prepare.
        ASSERT_TRUE(DM().fnAccDefConnected("", ConnectFailure::Report));
        ASSERT_TRUE(fnGetSysDef(DM()));
        m_selection = std::make_unique<DataSentaku>(DM());
        // Parameters are set before prepare, and display builds the rows that the tests then read.
        m_selection->setParams({"SyoriType=3"});
        ASSERT_TRUE(m_selection->prepare());
        m_selection->display();
    }
    void TearDown() override
    {
        // The selection is released before the base fixture's teardown, while the state it was
        // made from is still in place.
        m_selection.reset();
        test::ModuleTest::TearDown();
    }

    // Finds the row of REC 1, or -1; the test asks again after each take or keep instead of
    // keeping the first index.
    int firstRow() const
    {
        for (std::size_t r = 0; r < m_selection->rows().size(); ++r) {
            if (m_selection->recordOf(static_cast<int>(r)).REC == 1) {
                return static_cast<int>(r);
            }
        }
        return -1;
    }

    int rowOfRec(std::int32_t rec) const
    {
        for (std::size_t r = 0; r < m_selection->rows().size(); ++r) {
            if (m_selection->recordOf(static_cast<int>(r)).REC == rec) {
                return static_cast<int>(r);
            }
        }
        return -1;
    }

    // SQL on the system database through the program's own connection.
    static void runSystemSql(const std::string& sql)
    {
        // Runs one statement in a scope on the program's system transaction and commits it; an
        // exception from execute leaves the scope without the commit.
        fb::Transaction& transaction = DM().IBTransactionDEF();
        fb::TransactionScope scope(transaction);
        fb::Statement(transaction, sql).execute();
        scope.commit();
    }
    // "PASNAME|ENTTEXT|UPDATE_LOCK" of the shared list's entry rec.
    static std::string sharedEntry(std::int32_t rec)
    {
        // Reads one shared list entry by REC; a missing entry gives an empty string, and each null
        // column gives an empty part.
        fb::Transaction& transaction = DM().IBTransactionDEF();
        fb::TransactionScope scope(transaction);
        fb::Statement select(transaction,
                             "SELECT PASNAME, ENTTEXT, UPDATE_LOCK FROM SERVERDATALIST "
                             "WHERE REC = :REC");
        select.setInt32("REC", rec);
        fb::Cursor cursor = select.openCursor();
        std::string entry;
        if (cursor.fetch()) {
            entry = cursor.getText("PASNAME").value_or("") + "|" +
                    cursor.getText("ENTTEXT").value_or("") + "|" +
                    cursor.getText("UPDATE_LOCK").value_or("");
        }
        cursor.close();
        scope.commit();
        return entry;
    }

    test::TemporaryFolder m_folder;
    test::ScopedEnvironment m_environment;
    std::unique_ptr<test::SampleSite> m_site;
    std::unique_ptr<DataSentaku> m_selection;
    std::string m_area;
};

TEST_F(DataSentakuSharedTest, TakeAndKeepFollowTheListAndTheServer)
{
    // The row of REC 1 starts shared and kept on the server.
    const int row = firstRow();
    ASSERT_GE(row, 0);
    ASSERT_TRUE(m_selection->rows()[static_cast<std::size_t>(row)].shared);
    ASSERT_FALSE(m_selection->rows()[static_cast<std::size_t>(row)].taken);

    // Taking leaves ndacc.fdb in data folder 1, and HoldsSharedData then reports that folder for
    // the area.
    ASSERT_TRUE(m_selection->takeShared(row));
    EXPECT_TRUE(m_selection->rows()[static_cast<std::size_t>(firstRow())].taken);
    EXPECT_TRUE(fs::is_regular_file(m_site->layout().dataFolder(1) + "/ndacc.fdb"));
    EXPECT_TRUE(TDataInfomation::HoldsSharedData(m_area, m_site->layout().dataFolder(1)));

    // The keep is checked first and gives Go; keeping clears taken and removes the area's claim
    // file.
    EXPECT_EQ(m_selection->checkBeforeKeep(firstRow()), DataSentaku::KeepCheck::Go);
    ASSERT_TRUE(m_selection->keepShared(firstRow()));
    EXPECT_FALSE(m_selection->rows()[static_cast<std::size_t>(firstRow())].taken);
    EXPECT_FALSE(fs::exists(TDataInfomation::claimFileOf(m_area)));

    // Another computer holds it: the take is refused with the box and the
    // row stays kept on the server.
    std::string error;
    // A claim written directly for PC-B makes the area held by another computer before the next
    // take.
    ASSERT_EQ(platform::takeClaim(TDataInfomation::claimFileOf(m_area), {"PC-B", "", "/b/0001", 1},
                                  error),
              platform::ClaimOutcome::Taken);
    EXPECT_FALSE(m_selection->takeShared(firstRow()));
    EXPECT_FALSE(m_selection->rows()[static_cast<std::size_t>(firstRow())].taken);
    // messages comes from the base fixture and collects the boxes shown.
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_NE(messages.shown().back().text.find("共有データは現在使用されています。"),
              std::string::npos);
}

// A taken row renamed in the detail box, or read again by the list update,
// writes its shared list entry, which is found by its shared folder: the
// data list's row numbers mean other entries in the shared list.
TEST_F(DataSentakuSharedTest, ATakenRowWritesTheSharedEntryOfItsFolder)
{
    const std::vector<platform::SharedDrive> drives = platform::listSharedDrives("rididodorir");
    // One shared drive is expected; its letter keys the two SERVERDATALIST entries inserted next.
    ASSERT_EQ(drives.size(), 1u);
    const std::string letter = drives[0].letter;
    const std::string other = m_site->summary().sharedAreas.at(1);
    const std::string insert =
        "INSERT INTO SERVERDATALIST(GROUPID,DRIVELETTER,REC,PASNAME,ENTTEXT,UPDATE_LOCK) "
        "VALUES(10000,'" +
        letter + "',";
    // Entry REC 1 holds the other area and entry REC 2 holds this one, so the data list's REC 1
    // row must reach entry 2 through its folder, not through its number.
    runSystemSql(insert + "1,'" + other + "','二番',0)");
    runSystemSql(insert + "2,'" + m_area + "','一番',0)");

    ASSERT_TRUE(m_selection->takeShared(rowOfRec(1)));
    DetailBoxResult renamed;
    renamed.accepted = true;
    renamed.name = "改名した";
    renamed.updateLock = 1;
    // The accepted result renames the taken row and sets its update lock. Entry 2 takes both,
    // entry 1 keeps its values, and the row's REC stays 1.
    m_selection->finishDetail(rowOfRec(1), renamed);
    EXPECT_EQ(sharedEntry(2), m_area + "|改名した|1");
    EXPECT_EQ(sharedEntry(1), other + "|二番|0");
    EXPECT_EQ(m_selection->recordOf(rowOfRec(1)).REC, 1);

    // The list update reads the taken data set again and writes its entry;
    // the row kept on the server leaves its entry alone.
    runSystemSql("UPDATE SERVERDATALIST SET ENTTEXT = '古い名前' WHERE REC IN (1, 2)");
    for (const std::int32_t rec : {1, 2}) {
        m_selection->refreshRow(rowOfRec(rec));
    }
    EXPECT_EQ(sharedEntry(2), m_area + "|改名した|1");
    EXPECT_EQ(sharedEntry(1), other + "|古い名前|0");
}

}  // namespace
}  // namespace rendo
