#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "extraction/AssetRecord.h"
#include "extraction/ReadProgress.h"
#include "extraction/ScheduleRows.h"
#include "extraction/TZaimuDataLoad.h"

namespace rendo {

class AssetRegisterReader;
class TXmlSaveDoc;
class XmlFragment;
struct ConnectedDataInfoRec;

// What the schedules take from a data set's company information.
ScheduleContext scheduleContextOf(const ConnectedDataInfoRec& info);

// The depreciation builder: reads the six schedules from the connected
// company's asset register (DM(), its read-committed transaction) with the
// data set's context handed in, and writes them as the DATA node of the
// intermediate file. One builder serves one run.
class THojinZeiGenka19DataMake : public TZaimuDataLoad {
public:
    // With a progress sink, the assets are counted first (one more query).
    explicit THojinZeiGenka19DataMake(const ScheduleContext& context,
                                      ReadProgressSink progress = {});
    ~THojinZeiGenka19DataMake() override;

    // The schedule element of a section (1..6).
    virtual std::string FormCode(int section) const;
    // kind 0: the row element of a section; kind 1: the element after the
    // rows (LEASE_OTHER of section 3, IKKATU_TOUKI of section 6).
    virtual std::string RowElementName(int section, int kind) const;
    // Reads every section, then writes DATA: Written when any asset was
    // written, NoData when there was none (DATA stays empty), Failed when
    // reading failed (the cause has been shown to the user; nothing is
    // written). XmlSaveError (no room for the rows on the way) passes
    // through, nothing written.
    virtual DataLoadResult BuildData(TXmlSaveDoc& writer);

    DataLoadResult ResultCode = DataLoadResult::NoData;

private:
    // Writes the section's schedule element into a fragment of its own as
    // the assets are read: the file's order of the sections is not the
    // order of reading, and the rows must not stay in memory.
    void readSection(int section, AssetRegisterReader& reader, TXmlSaveDoc& writer);
    void writeData(TXmlSaveDoc& writer);
    void discardRows();

    void assetRead();

    ScheduleContext m_context;
    ReadProgressSink m_progress;
    ReadProgress m_read;
    std::array<std::unique_ptr<XmlFragment>, kScheduleSections> m_schedules;
};

}  // namespace rendo
