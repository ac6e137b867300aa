#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/Date.h"
#include "extraction/AssetRecord.h"

namespace rendo {

class AccQuery;

// Reads the fixed-asset register (KS_SISAN joined with KAMOKUMST) one
// depreciation method at a time through the company query it is given, in
// the transaction that query is bound to (which must be active).
class AssetRegisterReader {
public:
    using Visitor = std::function<void(const AssetRecord&)>;

    explicit AssetRegisterReader(AccQuery& query) : m_query(query) {}

    // The SQL text of one method. Method 5 keeps to the assets acquired
    // between :KIKAN1 and :KIKAN2.
    static std::string queryText(std::int32_t method);
    // The SQL text counting the assets of all six methods' queries together.
    static std::string countQueryText();

    // How many assets the six methods' queries give together, for a
    // progress display; database failures throw fb::DatabaseError.
    std::uint64_t count(Date fiscalStart, Date fiscalEnd);

    // Prepares and runs the method's query and hands every asset to visit,
    // in the order the query gives (KANRI, REC). fiscalStart and fiscalEnd
    // bound the acquisition date of method 5. The record passed is reused
    // for the next asset. Database failures throw fb::DatabaseError; what
    // visit throws passes through.
    void read(std::int32_t method, Date fiscalStart, Date fiscalEnd, const Visitor& visit);

private:
    AccQuery& m_query;
};

}  // namespace rendo
