/*
 * Runs the depreciation builder with the selection's context and progress sink and turns its
 * answer into the exporter's result: written rows end normally, while no assets and a failed read
 * each throw an EDataExportError with a code of its own.
 */
#include "extraction/THojinZeiGenkaDataExport.h"

#include <memory>

#include "export/EDataExportError.h"
#include "extraction/THojinZeiGenka19DataMake.h"

namespace rendo {

THojinZeiGenkaDataExport::THojinZeiGenkaDataExport(const std::string& outputFile,
                                                   std::int32_t callerParam)
    : TComDataExport(outputFile, callerParam)
{
}

void THojinZeiGenkaDataExport::ExportData(TXmlSaveDoc& writer)
{
    const auto builder = std::make_unique<THojinZeiGenka19DataMake>(Schedule, Progress);
    switch (builder->BuildData(writer)) {
        case DataLoadResult::NoData:
            throw EDataExportError("対象の減価償却資産が登録されていません。", "",
                                   EDataExportError::ErrorCode::NoAssets);
        case DataLoadResult::Failed:
            throw EDataExportError("減価償却資産の取得に失敗しました。", "",
                                   EDataExportError::ErrorCode::ReadFailed);
        case DataLoadResult::Written:
            break;
    }
}

}  // namespace rendo
