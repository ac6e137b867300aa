/*
 * Fixture that gives each test a temporary data folder and a temporary system folder, and helpers
 * for the company and system databases. SetUp only sets the folders in the application state.
 * connectCompany or connectSystem must be called before the matching run or value helpers, which
 * use the data module's transactions. runIn and valueIn each wrap one statement in a
 * TransactionScope and commit it, for a write or for reading a single value.
 */
#include "support/SettingsTestSupport.h"

#include <filesystem>

#include "common/ApplicationState.h"
#include "database/DatabaseNames.h"
#include "database/TDM.h"
#include "firebird/Cursor.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "sample/SampleDatabases.h"
#include "sample/SampleResources.h"

namespace rendo::test {
namespace {

void runIn(fb::Transaction& transaction, const std::string& sql)
{
    // The scope ends the transaction if execute throws, so the data module's shared transaction is
    // not left open for the next statement.
    fb::TransactionScope scope(transaction);
    fb::Statement(transaction, sql).execute();
    scope.commit();
}

std::string valueIn(fb::Transaction& transaction, const std::string& sql)
{
    // Because a read changes nothing, the scope commits even on failure, which also ends the
    // shared transaction.
    fb::TransactionScope scope(transaction, fb::TransactionScope::OnFailure::Commit);
    fb::Statement statement(transaction, sql);
    auto cursor = statement.openCursor();
    std::string value;
    // With no row, the value stays empty. A NULL in the first column gives <null> instead, so a
    // test can tell the two cases apart.
    if (cursor.fetch()) {
        value = cursor.getText(0u).value_or("<null>");
        cursor.close();
    }
    scope.commit();
    return value;
}

}  // namespace

void SettingsTest::SetUp()
{
    ModuleTest::SetUp();
    // The data and system folders lie under the test's temporary folder, so every test starts with
    // empty folders and leaves nothing behind.
    TSystemDef& state = ApplicationState();
    state.DataDir = (folders.path() / "data").string();
    state.SystemDir = (folders.path() / "system").string();
    state.OperatorCode = 10000 * 10000 + 10;
}

void SettingsTest::connectCompany()
{
    const auto resources = sample::locateSampleResources();
    const std::string folder = ApplicationState().DataDir;
    std::filesystem::create_directories(folder);
    sample::createCompanyDatabase(folder + "/" + std::string(kCompanyDatabaseFile), resources);
    // ASSERT_TRUE returns only from this helper. A test that goes on after a failed connect finds
    // the failure already recorded.
    ASSERT_TRUE(DM().fnAccDatConnected("", folder, false));
}

void SettingsTest::connectSystem()
{
    const auto resources = sample::locateSampleResources();
    const std::string folder = ApplicationState().SystemDir;
    std::filesystem::create_directories(folder);
    // The system database is built from system.sql and then system-base.sql, in that order.
    sample::createSchemaDatabase(folder + "/" + std::string(kSystemDatabaseFile), resources,
                                 {"system.sql", "system-base.sql"});
    ASSERT_TRUE(DM().fnAccDefConnected("", ConnectFailure::Report));
}

void SettingsTest::runOnCompany(const std::string& sql)
{
    runIn(DM().IBTransactionDAT(), sql);
}

void SettingsTest::runOnSystem(const std::string& sql)
{
    runIn(DM().IBTransactionDEF(), sql);
}

std::string SettingsTest::companyValue(const std::string& sql)
{
    return valueIn(DM().IBTransactionDAT(), sql);
}

std::string SettingsTest::systemValue(const std::string& sql)
{
    return valueIn(DM().IBTransactionDEF(), sql);
}

}  // namespace rendo::test
