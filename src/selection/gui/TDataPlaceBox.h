#pragma once

#include "common/gui/TBSDI.h"

namespace rendo {
class TDM;
}

namespace rendo::gui {

// "データの場所の設定": names, renames, removes and orders the data places
// of a server installation. Every change is saved at once, so both closing
// buttons just close.
class TDataPlaceBox : public TBSDI {
    Q_OBJECT
public:
    explicit TDataPlaceBox(TDM& module, QWidget* parent = nullptr);
    // Modal; 1 "閉じる", 2 "キャンセル" or Esc.
    int execute();
};

}  // namespace rendo::gui
