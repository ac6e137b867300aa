#pragma once

#include <cstdint>
#include <string>

#include "database/TDataInfomation.h"

namespace rendo {

class TDM;

// Where the detail box reads a data folder's status: the data information
// of the folder (DatabaseDetailSource), or what a test puts in its stead.
class DetailDataSource {
public:
    virtual ~DetailDataSource() = default;
    // False, with the record as initialised, when the folder holds no
    // company database.
    virtual bool readStatus(const std::string& folder, TDataInfomationRec& status) = 0;
    virtual std::string statusName(std::int32_t status) = 0;
    // The folder's data status (SetStatus of the data information).
    virtual void setStatus(const std::string& folder, std::int32_t status) = 0;
};

class DatabaseDetailSource final : public DetailDataSource {
public:
    explicit DatabaseDetailSource(TDM& module);
    bool readStatus(const std::string& folder, TDataInfomationRec& status) override;
    std::string statusName(std::int32_t status) override;
    void setStatus(const std::string& folder, std::int32_t status) override;

private:
    TDM& m_module;
    TDataInfomation m_info;
};

}  // namespace rendo
