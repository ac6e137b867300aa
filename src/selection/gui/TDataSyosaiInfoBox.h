#pragma once

#include <string>

#include "common/gui/TBSDI.h"
#include "selection/core/DetailInformation.h"

namespace rendo {
class TDM;
}

namespace rendo::gui {

// "データの詳細情報": a data set's facts and status, its display name, the
// update lock, clearing a stale status, and the rebuild.
class TDataSyosaiInfoBox : public TBSDI {
    Q_OBJECT
public:
    explicit TDataSyosaiInfoBox(TDM& module, QWidget* parent = nullptr);
    DetailBoxResult execute(const DetailBoxInput& input);
};

}  // namespace rendo::gui
