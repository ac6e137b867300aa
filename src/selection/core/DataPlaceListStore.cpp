// Apart from the editor, so that the editor can be used without the
// system database's place list.
#include "selection/core/DataPlaceEditor.h"

namespace rendo {

DataPlaceListStore::DataPlaceListStore(TDM& module) : m_list(module) {}

bool DataPlaceListStore::readAll()
{
    return m_list.readAll();
}

std::vector<TDataPlaceEntry>& DataPlaceListStore::entries()
{
    return m_list.entries();
}

bool DataPlaceListStore::placeHoldsData(std::int32_t rec)
{
    return m_list.placeHoldsData(rec);
}

void DataPlaceListStore::saveChanges()
{
    m_list.saveChanges();
}

}  // namespace rendo
