/*
 * Builds the depreciation part of the intermediate file. BuildData reads the asset register
 * section by section inside one transaction. readSection turns each asset into a row element
 * through buildScheduleRow and streams the rows into one XML fragment per section, and endSchedule
 * closes each non-empty schedule with its trailing element. The sections are read in kReadingOrder
 * but must appear in the file in section order 1 to 6: while the document is saving, each fragment
 * is placed in DATA once all lower sections are there, and otherwise writeData appends all six
 * after the reading. m_schedules holds the fragments between these steps.
 */
#include "extraction/THojinZeiGenka19DataMake.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <stdexcept>
#include <utility>

#include "common/UserMessages.h"
#include "database/AccQuery.h"
#include "database/ConnectedDataInfo.h"
#include "database/TDM.h"
#include "export/XmlFragment.h"
#include "export/XmlSaveDoc.h"
#include "extraction/AssetRegisterReader.h"
#include "firebird/DatabaseError.h"
#include "firebird/TransactionScope.h"

namespace rendo {
namespace {

// The order in which the sections read the register (methods 1, 2, 3, 5,
// 4, 6).
constexpr std::array<int, kScheduleSections> kReadingOrder = {1, 2, 4, 5, 6, 3};

constexpr int kLeaseSection = 3;
constexpr int kLumpSumSection = 6;

// Shows heading and cause as one error message, with a carriage return between them and two after
// the cause, and only an OK button.
void showFailure(std::string_view heading, std::string_view cause)
{
    std::string text(heading);
    text += "\r";
    text += cause;
    text += "\r\r";
    showMessage(MessageKind::Error, text, MessageButtons::Ok);
}

}  // namespace

// Copies only the fiscal start and end, the first and last month numbers and the lump-sum rounding
// mode (SDAI_HASUU1) out of the company record.
ScheduleContext scheduleContextOf(const ConnectedDataInfoRec& info)
{
    ScheduleContext context;
    context.fiscalStart = info.KISHU;
    context.fiscalEnd = info.KIMATU;
    context.firstMonthNo = info.FirstMonthNo;
    context.lastMonthNo = info.LastMonthNo;
    context.lumpSumRounding = info.SDAI_HASUU1;
    return context;
}

THojinZeiGenka19DataMake::THojinZeiGenka19DataMake(const ScheduleContext& context,
                                                   ReadProgressSink progress)
    : m_context(context), m_progress(std::move(progress))
{
}

THojinZeiGenka19DataMake::~THojinZeiGenka19DataMake() = default;

// A section outside 1 to 6 gets an empty name.
std::string THojinZeiGenka19DataMake::FormCode(int section) const
{
    switch (section) {
        case 1:
            return "HJK160119";
        case 2:
            return "HJK160219";
        case 3:
            return "HJK160419";
        case 4:
            return "HJK160619";
        case 5:
            return "HJK160719";
        case 6:
            return "HJK160819";
        default:
            return {};
    }
}

// Any kind other than 1 is treated as 0; kind 1 has an element only for the lease and lump-sum
// sections and is empty for the rest.
std::string THojinZeiGenka19DataMake::RowElementName(int section, int kind) const
{
    if (kind == 1) {
        switch (section) {
            case kLeaseSection:
                return "LEASE_OTHER";
            case kLumpSumSection:
                return "IKKATU_TOUKI";
            default:
                return {};
        }
    }
    switch (section) {
        case 1:
            return "TEIGAKU_MEISAI_19";
        case 2:
            return "TEIRITU_MEISAI_19";
        case 3:
            return "LEASE_MEISAI";
        case 4:
            return "KINTOUSHOUKYAKU_MEISAI";
        case 5:
            return "SHOUGAKU_MEISAI";
        case 6:
            return "IKKATU_MEISAI";
        default:
            return {};
    }
}

DataLoadResult THojinZeiGenka19DataMake::BuildData(TXmlSaveDoc& writer)
{
    // Starts as NoData; readSection raises it to Written at the first section with a row, and only
    // the handlers below set Failed.
    ResultCode = DataLoadResult::NoData;
    try {
        // Only reads: whatever ends the reading, a transaction started here
        // is committed, and one that was already active stays as it was.
        TDM& module = DM();
        fb::TransactionScope scope(module.IBTransactionDAT(),
                                   fb::TransactionScope::OnFailure::Commit);
        auto query = module.CreateAccQuery("ACCDAT", false);
        AssetRegisterReader reader(*query);
        // The counters start at zero for each run; with a sink, the count query runs first and the
        // sink hears the total before any asset is read.
        m_read = ReadProgress{};
        if (m_progress) {
            m_read.total = reader.count(m_context.fiscalStart, m_context.fiscalEnd);
            m_progress(m_read);
        }
        // While the file is being saved, each schedule goes straight into
        // it when all before it are there; the others wait in their spool.
        const bool saving = writer.Saving();
        XmlNode data;
        // DATA exists up front only when saving, so that fragments can be placed into it during
        // the reading.
        if (saving) {
            data = writer.AddNode(XmlNode(), "DATA", "", "");
        }
        // Example with the order 1, 2, 4, 5, 6, 3 while saving: 1 and 2 are read in place and
        // added at once; 4, 5 and 6 wait in their fragments because 3 is missing; when 3 is read
        // in place, the inner loop adds 3, 4, 5 and 6 in turn and nextToPlace reaches 7.
        std::array<bool, kScheduleSections> read{};
        int nextToPlace = 1;
        for (const int section : kReadingOrder) {
            readSection(section, reader, writer,
                        saving && section == nextToPlace ? data : XmlNode());
            read[static_cast<std::size_t>(section - 1)] = true;
            for (; saving && nextToPlace <= kScheduleSections &&
                   read[static_cast<std::size_t>(nextToPlace - 1)];
                 ++nextToPlace) {
                // Moving the fragment out leaves its slot empty, so a later discardRows has
                // nothing of it to drop.
                writer.AddFragment(
                    data, std::move(m_schedules[static_cast<std::size_t>(nextToPlace - 1)]));
            }
        }
        // A final report, so the sink sees the last count even when it is not a multiple of 512.
        if (m_progress) {
            m_progress(m_read);
        }
        // The query is released before the transaction is committed.
        query.reset();
        scope.commit();
    } catch (const XmlSaveError&) {
        discardRows();
        throw;
    } catch (const fb::DatabaseError& error) {
        discardRows();
        ResultCode = DataLoadResult::Failed;
        showFailure("ﾃﾞｰﾀﾍﾞｰｽ ｴﾗｰ", error.what());
        return ResultCode;
    } catch (const std::exception& error) {
        discardRows();
        ResultCode = DataLoadResult::Failed;
        showFailure("例外エラー", error.what());
        return ResultCode;
    }
    // Without saving, every schedule waited in its fragment; DATA and all six go into the document
    // now, after the transaction has ended.
    if (!writer.Saving()) {
        writeData(writer);
    }
    return ResultCode;
}

void THojinZeiGenka19DataMake::readSection(int section, AssetRegisterReader& reader,
                                           TXmlSaveDoc& writer, XmlNode inPlaceOf)
{
    // With a node to stand in for, the fragment writes into the document at that place; otherwise
    // it spools its rows.
    auto schedule = inPlaceOf ? writer.NewFragmentInPlace(inPlaceOf) : writer.NewFragment();
    const auto names = scheduleElementNames(section);
    const std::string scheduleElement = FormCode(section);
    const std::string rowElement = RowElementName(section, 0);
    std::size_t rowCount = 0;
    Amount kisokinSum;
    reader.read(methodOfSection(section), m_context.fiscalStart, m_context.fiscalEnd,
                [&](const AssetRecord& asset) {
                    const ScheduleRow row = buildScheduleRow(section, asset, m_context);
                    // A schedule without rows is not written at all.
                    if (rowCount == 0) {
                        schedule->StartElement(scheduleElement, "", "");
                    }
                    // Rows are numbered by the line attribute from 1 within each schedule, and
                    // each element name of the section gets the text at the same index of the row.
                    schedule->StartElement(rowElement, "line", std::to_string(++rowCount));
                    for (std::size_t element = 0; element < names.size(); ++element) {
                        schedule->AddTextNode(names[element], row[element], "", "");
                    }
                    schedule->EndElement();
                    // Only the lump-sum section sums KISOKIN; addToLumpSumTotal throws when the
                    // sum leaves the amount range, which ends the run through BuildData's
                    // handlers.
                    if (section == kLumpSumSection) {
                        kisokinSum = addToLumpSumTotal(kisokinSum, asset);
                    }
                    assetRead();
                });
    // A section with no asset stays an empty fragment and so adds nothing to DATA.
    if (rowCount > 0) {
        ResultCode = DataLoadResult::Written;
        endSchedule(section, *schedule, kisokinSum);
    }
    // Stored even when empty, so every slot holds a fragment for the placing loop or writeData.
    m_schedules[static_cast<std::size_t>(section - 1)] = std::move(schedule);
}

void THojinZeiGenka19DataMake::endSchedule(int section, XmlFragment& schedule,
                                           const Amount& kisokinSum) const
{
    // A lease schedule ends with LEASE_OTHER holding two empty note elements.
    if (section == kLeaseSection) {
        schedule.StartElement(RowElementName(section, 1), "", "");
        schedule.AddTextNode("LEASE_BIKOU_UP", "", "", "");
        schedule.AddTextNode("LEASE_BIKOU_DW", "", "", "");
        schedule.EndElement();
    } else if (section == kLumpSumSection) {
        // If ikkatuToukiTexts returns fewer texts than there are element names, the rest are
        // written empty; extra texts are ignored.
        const auto totals = ikkatuToukiTexts(kisokinSum, m_context.lumpSumRounding);
        schedule.StartElement(RowElementName(section, 1), "", "");
        const auto totalNames = ikkatuToukiElementNames();
        for (std::size_t i = 0; i < totalNames.size(); ++i) {
            schedule.AddTextNode(totalNames[i], i < totals.size() ? totals[i] : "", "", "");
        }
        schedule.EndElement();
    }
    // Closes the schedule element that readSection opened at its first row.
    schedule.EndElement();
}

void THojinZeiGenka19DataMake::writeData(TXmlSaveDoc& writer)
{
    const XmlNode data = writer.AddNode(XmlNode(), "DATA", "", "");
    for (auto& schedule : m_schedules) {
        writer.AddFragment(data, std::move(schedule));
    }
}

// Example: with 1000 counted and 1030 read, total follows read from 1001 on, and the sink is told
// at 512 and 1024 only.
void THojinZeiGenka19DataMake::assetRead()
{
    ++m_read.read;
    // The register may have changed since it was counted.
    m_read.total = std::max(m_read.total, m_read.read);
    if (m_progress && m_read.read % 512 == 0) {
        m_progress(m_read);
    }
}

// Drops every spooled fragment after a failure so none of its rows reach the file.
void THojinZeiGenka19DataMake::discardRows()
{
    for (auto& schedule : m_schedules) {
        schedule.reset();
    }
}

}  // namespace rendo
