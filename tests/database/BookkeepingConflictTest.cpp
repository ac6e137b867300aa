/*
 * Checks how two writes behave when a second attachment has already locked their rows:
 * DeleteLogonInfo on the system database and fnGetAccInfo on the company database. For each write,
 * another transaction updates the same row first and holds it. A helper thread either commits that
 * transaction after 200 ms, or it is committed only after the write returns. The write must
 * succeed in the first case; in the second it must return false and show one message starting with
 * the operation's failure text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "common/ApplicationState.h"
#include "database/CompanySettings.h"
#include "database/ConnectedDataInfo.h"
#include "database/DatabaseNames.h"
#include "database/OperatorSettings.h"
#include "database/TDM.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "support/SettingsTestSupport.h"

namespace rendo {
namespace {

using namespace std::chrono_literals;

// The rows a run only keeps its books in, written by another run of the
// same operator at the same moment: the write waits for a row that is
// released soon, and fails with its own message when it is held longer.
class BookkeepingConflictTest : public test::SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        connectSystem();
        connectCompany();
    }
};

TEST_F(BookkeepingConflictTest, AHeldRowIsWaitedForThenReported)
{
    // fnGetAccInfo writes this switch back, so the row must exist for the other run to lock it.
    runOnCompany("INSERT INTO ACCREG VALUES ('基本設定', '一括税抜処理', '整数', '1')");
    const std::string systemFile =
        ApplicationState().SystemDir + "/" + std::string(kSystemDatabaseFile);
    const std::string companyFile =
        ApplicationState().DataDir + "/" + std::string(kCompanyDatabaseFile);

    struct Operation {
        const char* name;
        std::function<void()> prepare;
        std::string file;
        const char* otherWrite;
        std::function<bool()> run;
        const char* failure;
    };
    const Operation operations[] = {
        {"LogonRecordAtClose",
         [this] {
             // The row is inserted again before each hold. The first pass deletes it and the
             // second fails to, which leaves the one row counted at the end.
             runOnSystem(
                 "INSERT INTO LOGONUSERLIST (OPCODE, GROUPID, OPERATORCODE, PCNAME, "
                 "ATTACHMENTID) VALUES (100000010, 10000, 10, 'PC-01', 77)");
         },
         systemFile,
         "UPDATE LOGONUSERLIST SET LOGONTIME = CURRENT_TIMESTAMP WHERE OPCODE = 100000010",
         [] { return DeleteLogonInfo(DM(), 77); }, "ログイン情報の削除に失敗しました。"},
        {"CompanyRegistryAtConnect", [] {}, companyFile,
         "UPDATE ACCREG SET ATEXT = '1' WHERE ACODE = '一括税抜処理'",
         [] {
             ConnectedDataInfoRec info;
             return fnGetAccInfo(DM(), info);
         },
         "基本情報の取得に失敗しました。\r"},
    };
    // Without a time the row is held until the write has given up.
    struct Hold {
        const char* name;
        std::optional<std::chrono::milliseconds> holdFor;
        bool succeeds;
    };
    const Hold holds[] = {{"ReleasedSoon", 200ms, true}, {"HeldBeyondTheBound", {}, false}};

    for (const Operation& operation : operations) {
        for (const Hold& hold : holds) {
            SCOPED_TRACE(std::string(operation.name) + " " + hold.name);
            // Each pass starts with no recorded messages, so the checks below see only this pass's
            // messages.
            messages.clear();
            operation.prepare();
            fb::Attachment otherRun;
            // A separate attachment plays the other run, and its uncommitted update holds the row.
            otherRun.attach(operation.file, fb::test::embeddedOptions());
            fb::Transaction holding(otherRun);
            holding.start();
            fb::Statement(holding, operation.otherWrite).execute();
            std::thread release;
            if (hold.holdFor) {
                // The thread captures holding by reference, so it is joined before the loop body
                // ends.
                release = std::thread([&] {
                    std::this_thread::sleep_for(*hold.holdFor);
                    holding.commit();
                });
            }
            const bool done = operation.run();
            if (release.joinable()) {
                release.join();
            } else {
                // In the held case the commit comes only after the write has given up.
                holding.commit();
            }
            EXPECT_EQ(done, hold.succeeds);
            if (hold.succeeds) {
                EXPECT_TRUE(messages.shown().empty());
            } else {
                ASSERT_EQ(messages.shown().size(), 1U);
                EXPECT_EQ(messages.shown()[0].text.rfind(operation.failure, 0), 0U)
                    << messages.shown()[0].text;
            }
        }
    }
    // The write that gave up left the rows as the other run committed them.
    EXPECT_EQ(systemValue("SELECT COUNT(*) FROM LOGONUSERLIST"), "1");
    // The last pass's other run committed '1', and the failed read did not clear it.
    EXPECT_EQ(companyValue("SELECT ATEXT FROM ACCREG WHERE ACODE = '一括税抜処理'"), "1");
}

}  // namespace
}  // namespace rendo
