#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "extraction/AssetRecord.h"
#include "extraction/ScheduleRows.h"
#include "extraction/TZaimuDataLoad.h"

namespace rendo {

class AssetRegisterReader;
class TXmlSaveDoc;
struct ConnectedDataInfoRec;

// What the schedules take from a data set's company information.
ScheduleContext scheduleContextOf(const ConnectedDataInfoRec& info);

// The depreciation builder: reads the six schedules from the connected
// company's asset register (DM(), its read-committed transaction) with the
// data set's context handed in, and writes them as the DATA node of the
// intermediate file. One builder serves one run.
class THojinZeiGenka19DataMake : public TZaimuDataLoad {
public:
    explicit THojinZeiGenka19DataMake(const ScheduleContext& context);
    ~THojinZeiGenka19DataMake() override;

    // The schedule element of a section (1..6).
    virtual std::string FormCode(int section) const;
    // kind 0: the row element of a section; kind 1: the element after the
    // rows (LEASE_OTHER of section 3, IKKATU_TOUKI of section 6).
    virtual std::string RowElementName(int section, int kind) const;
    // Reads every section, then writes DATA: Written when any asset was
    // written, NoData when there was none (DATA stays empty), Failed when
    // reading failed (the cause has been shown to the user; nothing is
    // written).
    virtual DataLoadResult BuildData(TXmlSaveDoc& writer);

    DataLoadResult ResultCode = DataLoadResult::NoData;

private:
    // The rows of one section: every text back to back in one buffer, with
    // the end of each text, so that a large register costs little more than
    // its texts.
    class SectionRows {
    public:
        void reset(std::size_t elementCount);
        void append(const ScheduleRow& row);
        std::size_t rowCount() const { return m_rowCount; }
        std::string_view text(std::size_t row, std::size_t element) const;
        void release();

    private:
        std::size_t m_elementCount = 0;
        std::size_t m_rowCount = 0;
        std::string m_texts;
        std::vector<std::uint32_t> m_ends;
    };

    void readSection(int section, AssetRegisterReader& reader, const ScheduleContext& context);
    void writeData(TXmlSaveDoc& writer);
    void discardRows();

    ScheduleContext m_context;
    std::array<SectionRows, kScheduleSections> m_rows;
    std::vector<std::string> m_ikkatuToukiTexts;
};

}  // namespace rendo
