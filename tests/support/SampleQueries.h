#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rendo::sample::test {

using Rows = std::vector<std::vector<std::string>>;

// Every row of a query on a database file as texts ("NULL" for NULL), read
// with this process's engine in a transaction that is rolled back, so the
// query may change nothing lasting.
Rows query(const std::string& database, const std::string& sql);

// A digest of every KS_SISAN row of a company database, in REC order.
std::uint64_t registerDigest(const std::string& database);

}  // namespace rendo::sample::test
