#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/DataListing.h"
#include "shell/core/HeadlessExport.h"

namespace rendo {

// "rendo-export --all": every data set the data selection offers the
// operator, each into a file of its own in one folder, under one logon.
//
// The process holds one database module, one session and one message sink,
// so the data sets run in worker processes of the same program: the batch
// logs on (the one logon record), reads the list, and starts up to jobs
// workers ("--batch-worker"), handing each the logon over a pipe. A worker
// logs on beside the batch's record (the logon check leaves a live record of
// the same computer to its program and writes none), then exports the data
// sets it is given one after another, each with its own use marks, and
// answers each with one line. The batch prints the table at the end.

// How one data set of the batch ended.
enum class BatchOutcome {
    Written,
    // Nothing to write (no asset).
    Notice,
    // Not taken: in use elsewhere, locked, damaged, no rights.
    Refused,
    Failed,
    // Under way when a stop signal came; nothing written.
    Stopped,
    // Not begun before a stop signal (or the workers' start failed).
    NotStarted,
};

// The table's word for an outcome.
std::string_view batchOutcomeText(BatchOutcome outcome);

struct BatchEntry {
    DataListingLine line;
    // The file's name in the batch's folder.
    std::string fileName;
    BatchOutcome outcome = BatchOutcome::NotStarted;
    // What the run said (a refusal's state box, a failure's cause).
    std::string message;
};

// The file name of a data set: "<code>_<fiscal year end YYYYMMDD>_<REC>"
// with "-<ROWNO>" for a distributed data set, and ".xml". The data list's
// number keeps names apart within one list; the code first sorts them by
// client. A character other than a letter, digit or "-" in the code becomes
// "-", an empty code "none", a missing date "00000000".
std::string batchFileName(const DataListingLine& line);

// The table: a header and one line per data set (No, code, name, fiscal
// year, folder, outcome, file, message), tab-separated as the listing.
void writeBatchTable(const std::vector<BatchEntry>& entries, const std::string& folder,
                     std::ostream& out);

// 0 all written, 1 some had nothing to write and none failed, 2 some were
// refused or failed.
HeadlessExit batchExit(const std::vector<BatchEntry>& entries);

struct BatchOptions {
    // The folder of the files; made when missing.
    std::string folder;
    // Data sets at once; 0 one per processor.
    int jobs = 0;
};

// The batch: logs on as options' operator, exports every listed data set
// through worker processes of options.executablePath, and prints the table
// to out, its progress line to the options' terminal. A stop signal stops every worker (each leaves
// its file unwritten and its data set released) and ends with Stopped.
HeadlessExit runHeadlessBatch(const HeadlessExportOptions& options, const BatchOptions& batch,
                              std::ostream& out);

// The worker's side ("rendo-export --batch-worker"): the logon line from in,
// then one data set per line until in ends; the answers go to out. Returns
// the process's exit status.
int runBatchWorker(std::istream& in, std::ostream& out, const std::string& executablePath);

// The option that starts a worker; not for people.
inline constexpr std::string_view kBatchWorkerOption = "--batch-worker";

// A field of the workers' lines: "%", tab, CR and LF as "%XX", so that any
// text (a password, a message) stays one field of one line.
std::string encodeWireField(std::string_view text);
std::string decodeWireField(std::string_view text);

}  // namespace rendo
