// Apart from the contents, so that the detail box can be shown without the
// data information.
#include "selection/core/DetailDataSource.h"

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "database/TDM.h"

namespace rendo {

DatabaseDetailSource::DatabaseDetailSource(TDM& module) : m_module(module), m_info(module) {}

bool DatabaseDetailSource::readStatus(const std::string& folder, TDataInfomationRec& status)
{
    // The record is initialised first, so a false return hands back the initialised record.
    TDataInfomation::InitRec(status);
    const std::string& dataFile = ApplicationProfile().DataFile;
    // The database file is the profile's DataFile, or "ndacc.fdb" when that is empty, joined to
    // the folder with "/".
    const std::string database = folder + "/" + (dataFile.empty() ? "ndacc.fdb" : dataFile);
    if (!m_module.fileOps().DataFileExists(database, ApplicationState().ServerMode)) {
        return false;
    }
    // ServerMode is a member of the data information object, so it is set before each read and
    // each status write.
    m_info.ServerMode = ApplicationState().ServerMode;
    m_info.ReadDataInfo(folder, status);
    return true;
}

std::string DatabaseDetailSource::statusName(std::int32_t status)
{
    return dataStatusText(status);
}

void DatabaseDetailSource::setStatus(const std::string& folder, std::int32_t status)
{
    m_info.ServerMode = ApplicationState().ServerMode;
    m_info.SetStatus(folder, status);
}

}  // namespace rendo
