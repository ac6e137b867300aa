#pragma once

#include <string>

#include "support/ModuleTestSupport.h"

namespace rendo::test {

// A module test with a company data set (company.sql and its base rows) as
// DataDir and, on request, a system database (system.sql and its base rows,
// without the server plugin) as SystemDir.
class SettingsTest : public ModuleTest {
protected:
    void SetUp() override;

    // Creates the company data set and connects it.
    void connectCompany();
    // Creates the system database and connects it.
    void connectSystem();
    // Runs sql on the connected company (or system) database in a transaction
    // of its own.
    void runOnCompany(const std::string& sql);
    void runOnSystem(const std::string& sql);
    // The first column of the first row as text; "" when there is no row.
    std::string companyValue(const std::string& sql);
    std::string systemValue(const std::string& sql);

    rendo::test::TemporaryFolder folders;
};

}  // namespace rendo::test
