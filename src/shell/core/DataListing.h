#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "common/Date.h"
#include "database/TDataSentakuListCtl.h"
#include "shell/core/HeadlessExport.h"

namespace rendo {

// The data list as "rendo-export --list" prints it: the data sets the data
// selection offers this exporter, one line each, so that a script can pick
// a folder.

// Whether the data selection shows a parent entry to this exporter: a
// parent (GASSAN 0, 1 or 2) of data kind 1 or 3 (corporation, medical
// corporation) whose data version's major number is requiredMajor.
bool listedForExport(const TDataListRec& record, std::string_view requiredMajor);

struct DataListingLine {
    std::string no;  // REC of a parent; empty for a child
    std::string code;
    std::string name;
    std::string year;  // NENDO; empty for an unnamed entry
    std::string period;
    std::string status;
    std::string folder;  // where the data set's files are, for the command
    // A shared server's data set: "取得済" taken to this computer, "保管中"
    // kept on the server; empty for any other.
    std::string shared;
    // The data list's numbers (ROWNO 0 for a parent) and the fiscal year's
    // end, which name the batch's files.
    std::int32_t rec = 0;
    std::int32_t row = 0;
    Date yearEnd;
};

// The lines in list order: every parent that passes listedForExport,
// followed by its children. statusOf gives the status text of an entry.
std::vector<DataListingLine> dataListingLines(
    const std::vector<TDataSentakuRec>& records, std::string_view requiredMajor,
    const std::function<std::string(const TDataListRec&)>& statusOf);

// A field on one line of the terminal: a tab or line break becomes a
// space, another control character is escaped.
std::string listingField(std::string text);

// A header line and one line per entry, fields separated by tabs; a tab or
// line break inside a field becomes a space.
void writeDataListing(const std::vector<DataListingLine>& lines, std::ostream& out);

// Reads into list the data list the data selection shows: this computer's,
// or in the server modes the operator's data place on the server, in REC
// order.
void readSelectionList(TDataSentakuListCtl& list);

// Logs on as options' operator and prints the listing to out: answers
// Written when it was printed, Failed when the start-up, the logon or the
// listing failed (reported through the messages).
class Session;
class THojinZeiGenkaDataExport;

// The lines of the data sets the data selection offers the logged-on
// operator, without their status (read at the export of each). False when
// the operator settings or the list could not be read (reported).
bool listedDataSets(Session& session, const THojinZeiGenkaDataExport& exporter,
                    std::vector<DataListingLine>& lines);

HeadlessExit runHeadlessList(const HeadlessExportOptions& options, std::ostream& out);

}  // namespace rendo
