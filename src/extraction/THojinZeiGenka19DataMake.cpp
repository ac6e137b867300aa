#include "extraction/THojinZeiGenka19DataMake.h"

#include <exception>
#include <limits>
#include <stdexcept>

#include "common/UserMessages.h"
#include "database/AccQuery.h"
#include "database/ConnectedDataInfo.h"
#include "database/TDM.h"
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

void showFailure(std::string_view heading, std::string_view cause)
{
    std::string text(heading);
    text += "\r";
    text += cause;
    text += "\r\r";
    showMessage(MessageKind::Error, text, MessageButtons::Ok);
}

}  // namespace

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

void THojinZeiGenka19DataMake::SectionRows::reset(std::size_t elementCount)
{
    release();
    m_elementCount = elementCount;
}

void THojinZeiGenka19DataMake::SectionRows::append(const ScheduleRow& row)
{
    if (row.size() != m_elementCount) {
        throw std::logic_error("schedule row of " + std::to_string(row.size()) + " texts for " +
                               std::to_string(m_elementCount) + " elements");
    }
    for (const std::string& text : row) {
        if (text.size() > std::numeric_limits<std::uint32_t>::max() - m_texts.size()) {
            throw std::length_error("減価償却資産のデータが大きすぎます。");
        }
        m_texts += text;
        m_ends.push_back(static_cast<std::uint32_t>(m_texts.size()));
    }
    ++m_rowCount;
}

std::string_view THojinZeiGenka19DataMake::SectionRows::text(std::size_t row,
                                                             std::size_t element) const
{
    const std::size_t index = row * m_elementCount + element;
    const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
    return std::string_view(m_texts).substr(begin, m_ends[index] - begin);
}

void THojinZeiGenka19DataMake::SectionRows::release()
{
    m_rowCount = 0;
    std::string().swap(m_texts);
    std::vector<std::uint32_t>().swap(m_ends);
}

THojinZeiGenka19DataMake::THojinZeiGenka19DataMake(const ScheduleContext& context)
    : m_context(context)
{
}

THojinZeiGenka19DataMake::~THojinZeiGenka19DataMake() = default;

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
    ResultCode = DataLoadResult::NoData;
    try {
        // Only reads: whatever ends the reading, a transaction started here
        // is committed, and one that was already active stays as it was.
        TDM& module = DM();
        fb::TransactionScope scope(module.IBTransactionDAT(),
                                   fb::TransactionScope::OnFailure::Commit);
        auto query = module.CreateAccQuery("ACCDAT", false);
        AssetRegisterReader reader(*query);
        for (const int section : kReadingOrder) {
            readSection(section, reader, m_context);
        }
        query.reset();
        scope.commit();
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
    writeData(writer);
    return ResultCode;
}

void THojinZeiGenka19DataMake::readSection(int section, AssetRegisterReader& reader,
                                           const ScheduleContext& context)
{
    SectionRows& rows = m_rows[static_cast<std::size_t>(section - 1)];
    rows.reset(scheduleElementNames(section).size());
    Amount kisokinSum;
    reader.read(methodOfSection(section), context.fiscalStart, context.fiscalEnd,
                [&](const AssetRecord& asset) {
                    rows.append(buildScheduleRow(section, asset, context));
                    if (section == kLumpSumSection) {
                        kisokinSum = addToLumpSumTotal(kisokinSum, asset);
                    }
                });
    if (rows.rowCount() == 0) {
        return;
    }
    ResultCode = DataLoadResult::Written;
    if (section == kLumpSumSection) {
        m_ikkatuToukiTexts = ikkatuToukiTexts(kisokinSum, context.lumpSumRounding);
    }
}

void THojinZeiGenka19DataMake::writeData(TXmlSaveDoc& writer)
{
    const XmlNode data = writer.AddNode(XmlNode(), "DATA", "", "");
    for (int section = 1; section <= kScheduleSections; ++section) {
        SectionRows& rows = m_rows[static_cast<std::size_t>(section - 1)];
        if (rows.rowCount() == 0) {
            continue;
        }
        const auto names = scheduleElementNames(section);
        const XmlNode schedule = writer.AddNode(data, FormCode(section), "", "");
        const std::string rowElement = RowElementName(section, 0);
        for (std::size_t row = 0; row < rows.rowCount(); ++row) {
            const XmlNode rowNode =
                writer.AddNode(schedule, rowElement, "line", std::to_string(row + 1));
            for (std::size_t element = 0; element < names.size(); ++element) {
                writer.AddTextNode(rowNode, names[element], rows.text(row, element), "", "");
            }
        }
        // The document holds the texts from here on.
        rows.release();
        if (section == kLeaseSection) {
            const XmlNode other = writer.AddNode(schedule, RowElementName(section, 1), "", "");
            writer.AddTextNode(other, "LEASE_BIKOU_UP", "", "", "");
            writer.AddTextNode(other, "LEASE_BIKOU_DW", "", "", "");
        } else if (section == kLumpSumSection) {
            const XmlNode totals = writer.AddNode(schedule, RowElementName(section, 1), "", "");
            const auto totalNames = ikkatuToukiElementNames();
            for (std::size_t i = 0; i < totalNames.size(); ++i) {
                writer.AddTextNode(totals, totalNames[i],
                                   i < m_ikkatuToukiTexts.size() ? m_ikkatuToukiTexts[i] : "", "",
                                   "");
            }
        }
    }
}

void THojinZeiGenka19DataMake::discardRows()
{
    for (SectionRows& rows : m_rows) {
        rows.release();
    }
    m_ikkatuToukiTexts.clear();
}

}  // namespace rendo
