#include "shell/core/DataListing.h"

#include <ostream>
#include <utility>

#include "common/ApplicationState.h"
#include "common/StringUtils.h"
#include "common/UserMessages.h"
#include "database/DataUse.h"
#include "database/DatabaseNames.h"
#include "database/TDM.h"
#include "database/TDataInfomation.h"
#include "extraction/THojinZeiGenkaDataExport.h"
#include "platform/Paths.h"
#include "session/Session.h"

namespace rendo {
namespace {

// The data selection's own rule for an entry without a name of its own.
bool unnamed(const TDataListRec& record)
{
    return record.ENTTEXT.empty() || record.ENTTEXT == "空き領域" || record.ENTTEXT == "新しい領域";
}

DataListingLine lineOf(const TDataListRec& record, bool child,
                       const std::function<std::string(const TDataListRec&)>& statusOf)
{
    DataListingLine line;
    line.no = child ? std::string() : std::to_string(record.REC);
    line.code = record.DATACODE;
    line.name = record.DisplayName;
    line.year = unnamed(record) ? std::string() : std::to_string(record.NENDO);
    line.period = unnamed(record) ? std::string("～") : record.PeriodText;
    line.status = statusOf(record);
    line.folder = record.LocalPath;
    if (record.NETDRIVE == 1) {
        line.shared = record.KYOYULOCK == 1 ? "取得済" : "保管中";
    }
    line.rec = record.REC;
    line.row = record.ROWNO;
    line.yearEnd = record.KIMATU;
    return line;
}

}  // namespace

// A tab or line break would shift the columns, another control character
// could drive the terminal.
std::string listingField(std::string text)
{
    for (char& c : text) {
        if (c == '\t' || c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return escapeControls(text);
}

namespace {

std::string field(std::string text)
{
    return listingField(std::move(text));
}

// Passes every message on and counts the errors among them: the store and
// the data information report their failures and answer nothing.
class ErrorCount final : public UserMessages {
public:
    ErrorCount() : m_next(userMessages()) { m_previous = setUserMessages(this); }
    ~ErrorCount() override { setUserMessages(m_previous); }
    ErrorCount(const ErrorCount&) = delete;
    ErrorCount& operator=(const ErrorCount&) = delete;

    int count() const { return m_count; }

    MessageResult show(MessageKind kind, std::string_view text, MessageButtons buttons,
                       std::string_view caption) override
    {
        if (kind == MessageKind::Error) {
            ++m_count;
        }
        return m_next.show(kind, text, buttons, caption);
    }
    MessageResult showFramed(MessageKind kind, std::string_view text, MessageButtons buttons,
                             std::string_view caption) override
    {
        if (kind == MessageKind::Error) {
            ++m_count;
        }
        return m_next.showFramed(kind, text, buttons, caption);
    }

private:
    UserMessages& m_next;
    UserMessages* m_previous = nullptr;
    int m_count = 0;
};

// Reads the selection's list of the logged-on operator into list; false
// when it failed (reported).
bool readOperatorList(Session& session, TDataSentakuListCtl& list)
{
    if (!session.loadOperatorSettings()) {
        return false;
    }
    const ErrorCount errors;
    readSelectionList(list);
    return errors.count() == 0;
}

HeadlessExit listLoggedOn(Session& session, THojinZeiGenkaDataExport& exporter,
                          const HeadlessExportOptions&, std::ostream& out)
{
    TDataSentakuListCtl list(session.module());
    if (!readOperatorList(session, list)) {
        return HeadlessExit::Failed;
    }
    const TSystemDef& state = ApplicationState();
    const ErrorCount errors;
    TDataInfomation information(session.module());
    information.ServerMode = state.ServerMode;
    bool unreadable = false;
    const auto statusOf = [&](const TDataListRec& record) {
        // A failed data check marks the list row; in the server modes the
        // information never says so itself.
        if (record.DATA_STATUS == 1) {
            return TDataSentakuListCtl::GetStatusText(DataStatusDamaged);
        }
        // Kept on the shared server: the server's copy is the data set, in
        // use while another computer has it.
        if (record.NETDRIVE == 1 && record.KYOYULOCK == 0) {
            TDataInfomationRec shared;
            if (!information.ReadDataInfo(record.PASNAME, shared)) {
                showMessage(MessageKind::Warning, std::string(kSharedServerGoneText));
                unreadable = true;
                return TDataSentakuListCtl::GetStatusText(DataStatusUnknown);
            }
            return TDataSentakuListCtl::GetStatusText(shared.ShareStatus == 2
                                                          ? std::int32_t{DataStatusInUse}
                                                          : std::int32_t{shared.Status});
        }
        // As the data selection looks at a chosen folder: no database, no
        // state (and the selection's warning, naming the folder).
        if (!session.module().fileOps().DataFileExists(
                platform::joinPath(record.LocalPath, kCompanyDatabaseFile), state.ServerMode)) {
            showMessage(MessageKind::Warning, kNoDataMessage + record.LocalPath);
            unreadable = true;
            return TDataSentakuListCtl::GetStatusText(DataStatusUnknown);
        }
        TDataInfomationRec info;
        if (!information.ReadDataInfo(record.LocalPath, info) || info.Status == DataStatusUnknown) {
            unreadable = true;
        }
        return TDataSentakuListCtl::GetStatusText(info.Status);
    };
    writeDataListing(dataListingLines(list.records, exporter.RequiredDataVerMajor, statusOf), out);
    // A data set whose information could not be read is listed all the same,
    // but the run does not pass for a clean one.
    return errors.count() > 0 || unreadable ? HeadlessExit::Failed : HeadlessExit::Written;
}

}  // namespace

bool listedForExport(const TDataListRec& record, std::string_view requiredMajor)
{
    const bool parent = record.GASSAN == 0 || record.GASSAN == 1 || record.GASSAN == 2;
    const bool kind = record.DATATYPE == 1 || record.DATATYPE == 3;
    return parent && kind && std::to_string(record.VER_MAJOR) == requiredMajor;
}

std::vector<DataListingLine> dataListingLines(
    const std::vector<TDataSentakuRec>& records, std::string_view requiredMajor,
    const std::function<std::string(const TDataListRec&)>& statusOf)
{
    std::vector<DataListingLine> lines;
    for (const TDataSentakuRec& record : records) {
        if (!listedForExport(record, requiredMajor)) {
            continue;
        }
        lines.push_back(lineOf(record, false, statusOf));
        for (const TDataListRec& child : record.Children) {
            lines.push_back(lineOf(child, true, statusOf));
        }
    }
    return lines;
}

void writeDataListing(const std::vector<DataListingLine>& lines, std::ostream& out)
{
    out << "No\tコード\tデータ名\t会計年度\t会計期間\t状態\tデータフォルダ\t共有\n";
    for (const DataListingLine& line : lines) {
        out << field(line.no) << '\t' << field(line.code) << '\t' << field(line.name) << '\t'
            << field(line.year) << '\t' << field(line.period) << '\t' << field(line.status) << '\t'
            << field(line.folder) << '\t' << field(line.shared) << '\n';
    }
    out.flush();
}

void readSelectionList(TDataSentakuListCtl& list)
{
    const TSystemDef& state = ApplicationState();
    list.ServerMode = state.ServerMode;
    if (isServerMode(state.ServerMode)) {
        list.SetDataPlace(state.ServerDataPlace);
    }
    list.Execute(0, 1, "", false);
}

bool listedDataSets(Session& session, const THojinZeiGenkaDataExport& exporter,
                    std::vector<DataListingLine>& lines)
{
    TDataSentakuListCtl list(session.module());
    if (!readOperatorList(session, list)) {
        return false;
    }
    lines = dataListingLines(list.records, exporter.RequiredDataVerMajor,
                             [](const TDataListRec&) { return std::string(); });
    return true;
}

HeadlessExit runHeadlessList(const HeadlessExportOptions& options, std::ostream& out)
{
    return runHeadless(options, out, listLoggedOn);
}

}  // namespace rendo
