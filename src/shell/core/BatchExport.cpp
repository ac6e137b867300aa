/*
 * Runs the batch export as a parent process that spreads data sets over worker processes of the
 * same program, and also implements the worker's side. The two sides talk in tab-separated lines
 * whose fields go through encodeWireField and decodeWireField. The batch sends one LOGON line and
 * then JOB lines; the worker answers READY or START-FAILED once, then DONE for each job.
 * BatchScheduler keeps one Worker per child, polls their output pipes, matches each DONE to the
 * entry index it handed out, and replaces a worker that ended mid-job. Afterwards the entries
 * carry the outcomes that writeBatchTable and batchExit read.
 */
#include "shell/core/BatchExport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <istream>
#include <optional>
#include <ostream>
#include <streambuf>
#include <system_error>
#include <thread>
#include <utility>

#include "common/FileDescriptor.h"
#include "common/StopRequest.h"
#include "common/UserMessages.h"
#include "extraction/THojinZeiGenkaDataExport.h"
#include "platform/Paths.h"
#include "session/Session.h"
#include "shell/core/TerminalProgress.h"

// Read by startWorker to build the child's environment without the password variable.
extern char** environ;

namespace rendo {
namespace {

namespace fs = std::filesystem;

// The lines between the batch and its workers, fields separated by tabs.
constexpr std::string_view kLogonLine = "LOGON";
// JOB carries the entry index, the data folder and the output path. DONE echoes that index, then a
// one-letter outcome code and the collected messages. LOGON carries the client flag, the operator
// code and the password.
constexpr std::string_view kJobLine = "JOB";
constexpr std::string_view kReadyLine = "READY";
constexpr std::string_view kStartFailedLine = "START-FAILED";
constexpr std::string_view kDoneLine = "DONE";

// Used when a worker ends without answering; end() appends the exit text, for example " (signal
// 15)".
constexpr std::string_view kWorkerEnded = "処理中のプロセスが異常終了しました。";

// Splits at every tab, so a line always yields at least one field: "" gives one empty field and
// "a\tb\t" gives "a", "b" and "". Fields are decoded after splitting, so an encoded tab (%09)
// never splits a field. At npos, substr takes the rest of the line.
std::vector<std::string> decodeWireFields(std::string_view line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(decodeWireField(line.substr(start, tab - start)));
        if (tab == std::string_view::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

// Encodes each field, joins them with tabs and ends with a newline, so one call makes one complete
// line; {"DONE","3","W",""} gives "DONE\t3\tW\t\n".
std::string joinFields(std::initializer_list<std::string_view> fields)
{
    std::string line;
    for (const std::string_view field : fields) {
        if (!line.empty()) {
            line += '\t';
        }
        line += encodeWireField(field);
    }
    return line + '\n';
}

// One letter per outcome on the DONE line; NotStarted is never sent and falls through to '-'.
char outcomeCode(BatchOutcome outcome)
{
    switch (outcome) {
        case BatchOutcome::Written:
            return 'W';
        case BatchOutcome::Notice:
            return 'N';
        case BatchOutcome::Refused:
            return 'R';
        case BatchOutcome::Failed:
            return 'F';
        case BatchOutcome::Stopped:
            return 'S';
        case BatchOutcome::NotStarted:
            break;
    }
    return '-';
}

// The inverse of outcomeCode over the five outcomes that are sent. Anything else, such as "", "WW"
// or "-", reads as Failed, so a garbled answer never counts as written.
BatchOutcome outcomeOfCode(std::string_view code)
{
    for (const BatchOutcome outcome :
         {BatchOutcome::Written, BatchOutcome::Notice, BatchOutcome::Refused, BatchOutcome::Failed,
          BatchOutcome::Stopped}) {
        if (code.size() == 1 && code[0] == outcomeCode(outcome)) {
            return outcome;
        }
    }
    return BatchOutcome::Failed;
}

// Failed falls through to the final return, as does any value not listed.
BatchOutcome batchOutcomeOf(DataSetOutcome outcome)
{
    switch (outcome) {
        case DataSetOutcome::Written:
            return BatchOutcome::Written;
        case DataSetOutcome::Notice:
            return BatchOutcome::Notice;
        case DataSetOutcome::Refused:
            return BatchOutcome::Refused;
        case DataSetOutcome::Failed:
            break;
    }
    return BatchOutcome::Failed;
}

// ---- The worker ----

// Keeps what a worker's data set says, for its answer line. Questions get
// the cautious answer, as on standard error.
class CollectedMessages final : public UserMessages {
public:
    // Installs itself as the message sink and restores the previous sink on destruction.
    // Collectors can therefore nest (a per-job one inside the worker's start-up one), and each
    // sees only the messages of its own scope.
    CollectedMessages() { m_previous = setUserMessages(this); }
    ~CollectedMessages() override { setUserMessages(m_previous); }
    CollectedMessages(const CollectedMessages&) = delete;
    CollectedMessages& operator=(const CollectedMessages&) = delete;

    // Records each message in arrival order; the last parameter is unused.
    MessageResult show(MessageKind kind, std::string_view text, MessageButtons buttons,
                       std::string_view) override
    {
        m_messages.emplace_back(kind, std::string(text));
        return cautiousAnswer(buttons);
    }

    // The messages one after another; of a written data set only the
    // warnings (its "written" says nothing the table does not).
    std::string text(bool written) const
    {
        std::string joined;
        for (const auto& [kind, text] : m_messages) {
            // For a written data set with one information message and two warnings, only the
            // warnings are joined, as "w1 / w2".
            if (written && kind != MessageKind::Warning) {
                continue;
            }
            if (!joined.empty()) {
                joined += " / ";
            }
            joined += text;
        }
        return joined;
    }

private:
    UserMessages* m_previous = nullptr;
    std::vector<std::pair<MessageKind, std::string>> m_messages;
};

// Discards the summary: the batch prints its table instead.
class NullBuffer final : public std::streambuf {
protected:
    // Returning a non-eof value claims each character as written, so the summary stream never
    // enters a failed state while its output goes nowhere.
    int_type overflow(int_type character) override { return traits_type::not_eof(character); }
};

// The exporter's remembered link settings (the last file, data and advisor)
// belong to the single export: the batch puts them back before the exporter
// saves them.
class KeptLinkState {
public:
    // Copies the three settings at construction and writes them back in the destructor. In
    // exportInWorker it is declared after the exporter, so it is destroyed first and the restore
    // happens before the exporter itself goes.
    explicit KeptLinkState(THojinZeiGenkaDataExport& exporter)
        : m_exporter(exporter),
          m_dataName(exporter.DataName),
          m_komonsakiName(exporter.KomonsakiName),
          m_exportFile(exporter.ExportFile)
    {
    }
    ~KeptLinkState()
    {
        m_exporter.DataName = m_dataName;
        m_exporter.KomonsakiName = m_komonsakiName;
        m_exporter.ExportFile = m_exportFile;
    }
    KeptLinkState(const KeptLinkState&) = delete;
    KeptLinkState& operator=(const KeptLinkState&) = delete;

private:
    THojinZeiGenkaDataExport& m_exporter;
    std::string m_dataName;
    std::string m_komonsakiName;
    std::string m_exportFile;
};

// One data set in a worker; the data set is released again however it ends.
BatchOutcome exportInWorker(Session& session, const std::string& folder, const std::string& file)
{
    NullBuffer discard;
    std::ostream summary(&discard);
    // Stays Failed when an exception other than StopRequested escapes; that exception's text goes
    // to the current message sink and so reaches the DONE line.
    BatchOutcome outcome = BatchOutcome::Failed;
    try {
        THojinZeiGenkaDataExport exporter("", 0);
        const KeptLinkState kept(exporter);
        // A fresh exporter per data set, pointed at this job's output path.
        exporter.ExportFile = file;
        outcome = batchOutcomeOf(exportDataSet(session, exporter, folder, summary,
                                               [&session] { session.releaseDataSet(); }));
    } catch (const StopRequested&) {
        outcome = BatchOutcome::Stopped;
    } catch (const std::exception& error) {
        showMessage(MessageKind::Error, error.what());
    }
    // Releases whatever is still connected, for example after an exception thrown out of
    // exportDataSet.
    if (session.dataConnected()) {
        session.releaseDataSet();
    }
    return outcome;
}

HeadlessExit workLoggedOn(Session& session, std::istream& in, std::ostream& out)
{
    // A worker whose operator settings fail to load never sends READY. The batch then records the
    // generic ended text as its start failure in end().
    if (!session.loadOperatorSettings()) {
        return HeadlessExit::Failed;
    }
    out << joinFields({kReadyLine}) << std::flush;
    std::string line;
    // Reads until the batch closes the pipe; a line that is not a four-field JOB is skipped
    // without an answer.
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = decodeWireFields(line);
        if (fields.size() != 4 || fields[0] != kJobLine) {
            continue;
        }
        BatchOutcome outcome = BatchOutcome::Failed;
        std::string text;
        {
            // A collector per job, destroyed before the answer is written, so the messages of one
            // data set never reach the next DONE line.
            CollectedMessages messages;
            outcome = exportInWorker(session, fields[2], fields[3]);
            text = messages.text(outcome == BatchOutcome::Written);
        }
        // fields[1] echoes the batch's index unchanged; the batch drops any DONE whose index is
        // not the job it gave this worker.
        out << joinFields({kDoneLine, fields[1], std::string(1, outcomeCode(outcome)), text})
            << std::flush;
        // Returns only after answering, so the batch still learns the outcome of the data set that
        // was interrupted.
        if (outcome == BatchOutcome::Stopped || stopSignal() != 0) {
            return HeadlessExit::Stopped;
        }
    }
    return HeadlessExit::Written;
}

// ---- The batch ----

struct Worker {
    // pid is -1 until the child is spawned. received holds the bytes after the last newline until
    // the rest of the line arrives. ready turns true on READY and gates dispatch. startFailure
    // keeps START-FAILED's text for end().
    pid_t pid = -1;
    FileDescriptor toWorker;
    FileDescriptor fromWorker;
    std::string received;
    bool ready = false;
    // The entry it works on; none while idle.
    std::optional<std::size_t> job;
    std::string startFailure;
};

// Retries on EINTR and continues after partial writes until every byte is out. It returns false on
// any other error or a zero-length write, such as EPIPE from a worker that has gone; both entry
// points ignore SIGPIPE.
bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

// Starts a worker with its standard input and output on pipes of its own, in
// a process group of its own: a terminal's interrupt reaches the batch,
// which stops each worker once.
std::optional<Worker> startWorker(const std::string& executable, const std::string& logonLine)
{
    int input[2];
    int output[2];
    // O_CLOEXEC keeps the batch's pipe ends out of later workers; if another child held one
    // worker's output write end, that worker's end of file would never be seen. The dup2 actions
    // below give this child its own copies on 0 and 1 without the flag.
    if (::pipe2(input, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    FileDescriptor inputRead(input[0]);
    FileDescriptor inputWrite(input[1]);
    if (::pipe2(output, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    FileDescriptor outputRead(output[0]);
    FileDescriptor outputWrite(output[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inputRead.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outputWrite.get(), STDOUT_FILENO);
    // The embedded engine's files and locks stay the batch's own: the Firebird
    // client opens them without close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETPGROUP));
    // Group 0 means a new group whose id is the child's own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    std::string program = executable;
    std::string option(kBatchWorkerOption);
    // posix_spawn takes non-const char pointers, hence the local copies of the path and the
    // option.
    char* arguments[] = {program.data(), option.data(), nullptr};
    // The password reaches the worker through its pipe alone.
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // A prefix test: "RENDO_PASSWORD=x" is dropped, while "RENDO_PASSWORDS=x" is kept because
        // it lacks "=" at that point.
        if (std::string_view(*entry).rfind("RENDO_PASSWORD=", 0) != 0) {
            environment.push_back(*entry);
        }
    }
    environment.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number rather than setting errno; any failure gives nullopt,
    // which spawn() turns into the start-failure text.
    const int failure =
        posix_spawn(&pid, executable.c_str(), &actions, &attributes, arguments, environment.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) {
        return std::nullopt;
    }
    Worker worker;
    worker.pid = pid;
    worker.toWorker = std::move(inputWrite);
    worker.fromWorker = std::move(outputRead);
    // The password goes through the pipe, never the command line or the
    // environment.
    writeAll(worker.toWorker.get(), logonLine);
    return worker;
}

// A worker killed by SIGTERM reads "signal 15"; one that exited with 2 reads "status 2".
std::string exitText(int status)
{
    if (WIFSIGNALED(status)) {
        return "signal " + std::to_string(WTERMSIG(status));
    }
    return "status " + std::to_string(WEXITSTATUS(status));
}

class BatchScheduler {
public:
    // entries, folder, executable and progress are held by reference and must outlive the
    // scheduler; the logon line is copied.
    BatchScheduler(std::vector<BatchEntry>& entries, const std::string& folder,
                   const std::string& executable, std::string logonLine, std::size_t jobs,
                   ProgressLine& progress)
        : m_entries(entries),
          m_folder(folder),
          m_executable(executable),
          m_logonLine(std::move(logonLine)),
          m_jobs(jobs),
          m_progress(progress)
    {
    }

    // True when it ran to the end, false when a stop signal ended it.
    bool run()
    {
        // Starts at most one worker per entry: with 3 entries and 8 jobs, only 3 start. A failed
        // start only records its message, so m_workers can end up smaller, even empty, in which
        // case the loop is skipped.
        for (std::size_t i = 0; i < std::min(m_jobs, m_entries.size()); ++i) {
            spawn();
        }
        showProgress();
        while (!m_workers.empty()) {
            // m_stopping makes stopAll run once; later rounds keep polling until every worker's
            // pipe has ended and end() has removed it.
            if (stopSignal() != 0 && !m_stopping) {
                stopAll();
            }
            dispatch();
            if (m_workers.empty()) {
                break;
            }
            waitForWorkers();
        }
        if (!m_stopping) {
            // After a normal end, entries never handed out (because the workers could not start or
            // all died) fail with the last start failure. After a stop they stay NotStarted.
            for (std::size_t i = m_next; i < m_entries.size(); ++i) {
                m_entries[i].outcome = BatchOutcome::Failed;
                m_entries[i].message = m_startFailure;
            }
        }
        m_progress.clear();
        return !m_stopping;
    }

private:
    void spawn()
    {
        if (auto worker = startWorker(m_executable, m_logonLine)) {
            m_workers.push_back(std::move(*worker));
        } else {
            m_startFailure = "処理用のプロセスを起動できませんでした。";
        }
    }

    void stopAll()
    {
        // Each child gets SIGTERM and has its input closed so that its read loop ends; an entry
        // still at work is settled as Stopped in end().
        m_stopping = true;
        for (Worker& worker : m_workers) {
            ::kill(worker.pid, SIGTERM);
            worker.toWorker.reset();
        }
    }

    void dispatch()
    {
        for (Worker& worker : m_workers) {
            // Only idle workers that have said READY and whose input is still open get work.
            if (!worker.ready || worker.job || !worker.toWorker.isOpen()) {
                continue;
            }
            // Closing the input ends the worker's getline loop; its output then reaches end of
            // file and end() reaps it.
            if (m_stopping || m_next >= m_entries.size()) {
                // No more work: the worker closes down and ends.
                worker.toWorker.reset();
                continue;
            }
            // Entries are handed out in sorted order; m_next is the count handed out so far.
            const std::size_t index = m_next++;
            const std::string file = platform::joinPath(m_folder, m_entries[index].fileName);
            if (!writeAll(worker.toWorker.get(),
                          joinFields({kJobLine, std::to_string(index), m_entries[index].line.folder,
                                      file}))) {
                // Gone: its end is seen below; the data set goes to another.
                --m_next;
                worker.toWorker.reset();
                continue;
            }
            worker.job = index;
            showProgress();
        }
    }

    void waitForWorkers()
    {
        // polled[i] matches m_workers[i] because the vector is only changed after the read loop.
        std::vector<pollfd> polled;
        for (const Worker& worker : m_workers) {
            polled.push_back({worker.fromWorker.get(), POLLIN, 0});
        }
        // Wakes now and then to see a stop signal.
        const int count = ::poll(polled.data(), polled.size(), 50);
        if (count <= 0) {
            return;
        }
        std::vector<std::size_t> ended;
        for (std::size_t i = 0; i < polled.size(); ++i) {
            // POLLHUP and POLLERR also lead to a read, which gives 0 or an error once buffered
            // data is used up, and that marks the worker ended.
            if ((polled[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            // At most 4096 bytes per worker per round; a longer answer is assembled over several
            // rounds in received.
            char buffer[4096];
            const ssize_t got = ::read(polled[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                ended.push_back(i);
                continue;
            }
            Worker& worker = m_workers[i];
            worker.received.append(buffer, static_cast<std::size_t>(got));
            // Only complete lines are handled: "READY\nDO" handles READY and keeps "DO" for later.
            for (std::size_t end = worker.received.find('\n'); end != std::string::npos;
                 end = worker.received.find('\n')) {
                const std::string line = worker.received.substr(0, end);
                worker.received.erase(0, end + 1);
                receive(worker, line);
            }
        }
        // Erasing from the highest index down keeps the earlier indices valid; spawn in end()
        // appends, which does not move lower indices.
        std::sort(ended.rbegin(), ended.rend());
        for (const std::size_t i : ended) {
            end(i);
        }
    }

    void receive(Worker& worker, const std::string& line)
    {
        const std::vector<std::string> fields = decodeWireFields(line);
        if (fields.empty()) {
            return;
        }
        if (fields[0] == kReadyLine) {
            worker.ready = true;
        } else if (fields[0] == kStartFailedLine && fields.size() == 2) {
            worker.startFailure = fields[1];
        } else if (fields[0] == kDoneLine && fields.size() == 4 && worker.job &&
                   fields[1] == std::to_string(*worker.job)) {
            BatchEntry& entry = m_entries[*worker.job];
            entry.outcome = outcomeOfCode(fields[2]);
            entry.message = fields[3];
            worker.job.reset();
            ++m_done;
            showProgress();
        }
    }

    void end(std::size_t index)
    {
        Worker& worker = m_workers[index];
        int status = 0;
        // Reaps the child, retrying on EINTR, so its exit status is known and no zombie is left.
        while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
        const bool diedAtWork = worker.job.has_value();
        // A job still held means the worker ended without sending DONE. The entry counts as done:
        // Stopped during a stop, Failed otherwise, with the exit text.
        if (worker.job) {
            BatchEntry& entry = m_entries[*worker.job];
            entry.outcome = m_stopping ? BatchOutcome::Stopped : BatchOutcome::Failed;
            entry.message = std::string(kWorkerEnded) + " (" + exitText(status) + ")";
            ++m_done;
        }
        // A worker that never sent READY sets the batch's start failure, preferring its
        // START-FAILED text; run() puts this message on entries never handed out.
        if (!worker.ready) {
            m_startFailure = worker.startFailure.empty()
                                 ? std::string(kWorkerEnded) + " (" + exitText(status) + ")"
                                 : worker.startFailure;
        }
        const bool wasReady = worker.ready;
        m_workers.erase(m_workers.begin() + static_cast<std::ptrdiff_t>(index));
        // A worker that fell over at a data set is replaced; one that could
        // not start would fail the same way again.
        if (diedAtWork && wasReady && !m_stopping && m_next < m_entries.size()) {
            // The replacement gets the same logon line and must send READY before it receives
            // work.
            spawn();
        }
        showProgress();
    }

    // Shows the done count out of all entries, beside "code name" for each entry being worked on.
    void showProgress()
    {
        std::vector<std::string> current;
        for (const Worker& worker : m_workers) {
            if (worker.job) {
                const DataListingLine& line = m_entries[*worker.job].line;
                current.push_back(listingField(line.code + " " + line.name));
            }
        }
        m_progress.show(batchProgressText(m_done, m_entries.size(), current));
    }

    std::vector<BatchEntry>& m_entries;
    const std::string& m_folder;
    const std::string& m_executable;
    std::string m_logonLine;
    std::size_t m_jobs;
    ProgressLine& m_progress;
    std::vector<Worker> m_workers;
    // m_next is the next entry to hand out; m_done counts entries settled by DONE or by a worker's
    // end; m_startFailure starts as the generic worker-ended text.
    std::size_t m_next = 0;
    std::size_t m_done = 0;
    bool m_stopping = false;
    std::string m_startFailure = std::string(kWorkerEnded);
};

// The batch's folder, absolute, made when missing; empty after a refusal
// (reported).
std::string prepareFolder(const std::string& given)
{
    const std::string folder = platform::ExcludeTrailingDelimiter(platform::absolutePath(given));
    // Both an empty result and "/" are refused, which covers the root however the
    // trailing-delimiter trimming treats it.
    if (folder.empty() || folder == "/") {
        showMessage(MessageKind::Error, "ｼｽﾃﾑﾄﾞﾗｲﾌﾞ(/)直下にﾌｧｲﾙは指定できません。\r/");
        return {};
    }
    std::error_code error;
    // The error code keeps creation from throwing; the directory test afterwards decides, so an
    // existing folder passes and a failed creation is refused.
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder, error)) {
        showMessage(MessageKind::Error,
                    "出力フォルダを作成できません。 (cannot make the output folder)\r" + folder);
        return {};
    }
    return folder;
}

// A positive count is used as given. Zero or a negative count uses the processor count, or 1 when
// that count is unknown (0).
std::size_t jobsOf(int jobs)
{
    if (jobs > 0) {
        return static_cast<std::size_t>(jobs);
    }
    return std::max(1U, std::thread::hardware_concurrency());
}

HeadlessExit batchLoggedOn(Session& session, THojinZeiGenkaDataExport& exporter,
                           const HeadlessExportOptions& options, const BatchOptions& batch,
                           std::ostream& out)
{
    const std::string folder = prepareFolder(batch.folder);
    if (folder.empty()) {
        return HeadlessExit::Failed;
    }
    std::vector<DataListingLine> lines;
    if (!listedDataSets(session, exporter, lines)) {
        return HeadlessExit::Failed;
    }
    std::vector<BatchEntry> entries;
    for (DataListingLine& line : lines) {
        // Each entry starts NotStarted; its file name is computed before the line is moved into
        // it.
        BatchEntry entry;
        entry.fileName = batchFileName(line);
        entry.line = std::move(line);
        entries.push_back(std::move(entry));
    }
    // Sorting by file name makes workers take the data sets, and the table list them, in name
    // order; stable_sort keeps the list order for equal names.
    std::stable_sort(entries.begin(), entries.end(), [](const BatchEntry& a, const BatchEntry& b) {
        return a.fileName < b.fileName;
    });

    // The progress line goes to options.progress when one is given; otherwise out is passed with
    // the flag false.
    ProgressLine progress(options.progress != nullptr ? *options.progress : out,
                          options.progress != nullptr, options.progressWidth);
    // The password travels in this line; encoding keeps a password containing a tab or newline
    // inside one field.
    const std::string logonLine = joinFields(
        {kLogonLine, options.client ? "1" : "0", options.operatorCode, options.password});
    BatchScheduler scheduler(entries, folder, options.executablePath, logonLine, jobsOf(batch.jobs),
                             progress);
    const bool finished = scheduler.run();
    // The table is written even after a stop, listing Stopped and NotStarted entries.
    writeBatchTable(entries, folder, out);
    if (!finished) {
        showMessage(MessageKind::Error, StopRequested::message());
        return HeadlessExit::Stopped;
    }
    return batchExit(entries);
}

std::string twoHex(unsigned char byte)
{
    // Upper-case hex, high nibble first: '\n' (0x0A) gives "0A".
    constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

int hexValue(char digit)
{
    // Accepts both cases, although twoHex writes upper case; -1 marks a non-digit.
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    return -1;
}

}  // namespace

std::string_view batchOutcomeText(BatchOutcome outcome)
{
    // NotStarted falls through to the final return.
    switch (outcome) {
        case BatchOutcome::Written:
            return "書込み済";
        case BatchOutcome::Notice:
            return "対象なし";
        case BatchOutcome::Refused:
            return "拒否";
        case BatchOutcome::Failed:
            return "失敗";
        case BatchOutcome::Stopped:
            return "中断";
        case BatchOutcome::NotStarted:
            break;
    }
    return "未処理";
}

std::string batchFileName(const DataListingLine& line)
{
    std::string code;
    // Example: code "AB/1", no year end, rec 7, row 2 gives "AB-1_00000000_0007-2.xml"; row 0 adds
    // no suffix. Non-ASCII bytes in the code also become "-".
    for (const char c : line.code) {
        const bool safe =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
        code += safe ? c : '-';
    }
    if (code.empty()) {
        code = "none";
    }
    // The initial text stands when the date is null.
    char yearEnd[16] = "00000000";
    if (!line.yearEnd.isNull()) {
        const Date::Ymd ymd = line.yearEnd.ymd();
        std::snprintf(yearEnd, sizeof yearEnd, "%04d%02d%02d", ymd.year, ymd.month, ymd.day);
    }
    char number[32];
    // "%04d" pads to at least four digits; larger numbers print in full.
    std::snprintf(number, sizeof number, "%04d", line.rec);
    std::string name = code + "_" + yearEnd + "_" + number;
    if (line.row != 0) {
        name += "-" + std::to_string(line.row);
    }
    return name + ".xml";
}

void writeBatchTable(const std::vector<BatchEntry>& entries, const std::string& folder,
                     std::ostream& out)
{
    out << "No\tコード\tデータ名\t会計年度\tデータフォルダ\t結果\tファイル\tメッセージ\n";
    for (const BatchEntry& entry : entries) {
        const DataListingLine& line = entry.line;
        // The file column holds the path only for Written entries; every other outcome prints an
        // empty field.
        const std::string file = entry.outcome == BatchOutcome::Written
                                     ? platform::joinPath(folder, entry.fileName)
                                     : std::string();
        out << listingField(line.no) << '\t' << listingField(line.code) << '\t'
            << listingField(line.name) << '\t' << listingField(line.year) << '\t'
            << listingField(line.folder) << '\t' << batchOutcomeText(entry.outcome) << '\t'
            << listingField(file) << '\t' << listingField(entry.message) << '\n';
    }
    out.flush();
}

HeadlessExit batchExit(const std::vector<BatchEntry>& entries)
{
    // The first Refused, Failed, Stopped or NotStarted entry returns Failed at once; otherwise any
    // Notice gives Notice. Written, Notice, Written gives Notice.
    HeadlessExit exit = HeadlessExit::Written;
    for (const BatchEntry& entry : entries) {
        switch (entry.outcome) {
            case BatchOutcome::Written:
                break;
            case BatchOutcome::Notice:
                exit = HeadlessExit::Notice;
                break;
            case BatchOutcome::Refused:
            case BatchOutcome::Failed:
            case BatchOutcome::Stopped:
            case BatchOutcome::NotStarted:
                return HeadlessExit::Failed;
        }
    }
    return exit;
}

HeadlessExit runHeadlessBatch(const HeadlessExportOptions& options, const BatchOptions& batch,
                              std::ostream& out)
{
    // A worker that ended is seen at its pipe's end, not by a signal.
    ::signal(SIGPIPE, SIG_IGN);
    // The batch runs as runHeadless's callback, with the batch options captured by reference.
    return runHeadless(options, out,
                       [&batch](Session& session, THojinZeiGenkaDataExport& exporter,
                                const HeadlessExportOptions& logon, std::ostream& table) {
                           return batchLoggedOn(session, exporter, logon, batch, table);
                       });
}

int runBatchWorker(std::istream& in, std::ostream& out, const std::string& executablePath)
{
    ::signal(SIGPIPE, SIG_IGN);
    std::string line;
    if (!std::getline(in, line)) {
        return exitStatus(HeadlessExit::Failed, 0);
    }
    const std::vector<std::string> fields = decodeWireFields(line);
    // The first line must be LOGON with the client flag, operator code and password; anything else
    // exits as Failed before any logon.
    if (fields.size() != 4 || fields[0] != kLogonLine) {
        return exitStatus(HeadlessExit::Failed, 0);
    }
    HeadlessExportOptions options;
    options.client = fields[1] == "1";
    options.operatorCode = fields[2];
    options.password = fields[3];
    options.executablePath = executablePath;
    HeadlessExit exit = HeadlessExit::Failed;
    // ready shows whether runHeadless reached the callback. If it did not, START-FAILED carries
    // the start-up messages so the batch can report them for entries never handed out.
    bool ready = false;
    std::string startMessages;
    {
        CollectedMessages messages;
        exit = runHeadless(options, out,
                           [&](Session& session, THojinZeiGenkaDataExport&,
                               const HeadlessExportOptions&, std::ostream& answers) {
                               ready = true;
                               return workLoggedOn(session, in, answers);
                           });
        startMessages = messages.text(false);
    }
    if (!ready) {
        out << joinFields({kStartFailedLine, startMessages}) << std::flush;
    }
    // The exit status also takes the stop signal seen, if any.
    return exitStatus(exit, stopSignal());
}

std::string encodeWireField(std::string_view text)
{
    std::string encoded;
    for (const char c : text) {
        // Only '%', tab, CR and LF are escaped; "50%\t" becomes "50%25%09". Escaping '%' itself
        // keeps decoding unambiguous.
        if (c == '%' || c == '\t' || c == '\r' || c == '\n') {
            encoded += '%';
            encoded += twoHex(static_cast<unsigned char>(c));
        } else {
            encoded += c;
        }
    }
    return encoded;
}

std::string decodeWireField(std::string_view text)
{
    std::string decoded;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A '%' is decoded only when two hex digits follow; otherwise it is kept literally, so
        // "%2" stays "%2" while "%41" becomes one byte.
        if (text[at] == '%' && at + 2 < text.size() && hexValue(text[at + 1]) >= 0 &&
            hexValue(text[at + 2]) >= 0) {
            decoded += static_cast<char>(hexValue(text[at + 1]) * 16 + hexValue(text[at + 2]));
            at += 2;
        } else {
            decoded += text[at];
        }
    }
    return decoded;
}

}  // namespace rendo
