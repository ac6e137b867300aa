#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rendo {

namespace fb {
class Transaction;
}

// The branches of the connected company data set, for all branches or for
// those an operator is licensed for; the right to use a data set compares
// the two counts.
class TSitenList {
public:
    struct Entry {
        std::string SCODE;
        std::string SNAME;
        std::int32_t BUMEX = 0;
        std::string XSTR;
    };

    // A query of the company database on transaction (IBTransactionDAT).
    explicit TSitenList(fb::Transaction& transaction) : m_transaction(transaction) {}

    // Lists the branches of operator opCode (-1: all; full rights always
    // get all). Branch accounting on (SITEN 1): one entry per branch with a
    // non-blank code; SITEN 0: one entry for the whole company; any other
    // SITEN: none. Failures are reported ("支店リストの取得に失敗しました。")
    // and answer false with an empty list.
    bool Execute(std::int32_t opCode);

    int Count() const { return static_cast<int>(m_entries.size()); }
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    fb::Transaction& m_transaction;
    std::vector<Entry> m_entries;
};

}  // namespace rendo
