#pragma once

#include <string>

#include "common/gui/TBSDI.h"

namespace rendo {
class TDM;
}

namespace rendo::gui {

// What the data selection hands the detail box.
struct DetailBoxInput {
    std::string dataPath;  // upper case
    int updateLock = 0;
    std::string entText;
    // The row is shared and kept on the shared server.
    bool keptOnServer = false;
    // Opened from the shared data selection.
    bool fromSharedSelection = false;
};

// What the box hands back.
struct DetailBoxResult {
    bool accepted = false;
    std::string name;
    // Only when the state-clearing box was offered and ticked.
    bool clearState = false;
    int updateLock = 0;
    // The database was rebuilt (F7) while the box was open.
    bool rebuilt = false;
};

// "データの詳細情報": a data set's facts and status, its display name, the
// update lock, clearing a stale status, and the rebuild.
class TDataSyosaiInfoBox : public TBSDI {
    Q_OBJECT
public:
    explicit TDataSyosaiInfoBox(TDM& module, QWidget* parent = nullptr);
    DetailBoxResult execute(const DetailBoxInput& input);
};

}  // namespace rendo::gui
