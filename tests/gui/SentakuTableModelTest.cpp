// The data selection's grid model and the painting of its focused row.
#include <gtest/gtest.h>

#include <QStyleOptionViewItem>
#include <vector>

#include "selection/gui/SentakuTableModel.h"

namespace rendo::gui {
namespace {

class OpenDelegate : public SentakuRowDelegate {
public:
    using SentakuRowDelegate::initStyleOption;
    using SentakuRowDelegate::SentakuRowDelegate;
};

// The focused row takes the focus ground unless its data set is damaged,
// whatever colour the operator gave the list's ground: the damage is the
// model's role, not a colour.
TEST(SentakuTableModel, TheFocusedRowTakesTheFocusGroundUnlessDamaged)
{
    const QColor red(0xFF, 0x00, 0x00);
    const QColor focus(0xCC, 0xE4, 0xF7);
    struct Case {
        const char* name;
        bool damaged;
        QColor ground;
        QColor painted;
    };
    const std::vector<Case> cases = {
        {"sound row", false, QColor(0xFF, 0xFF, 0xFF), focus},
        {"sound row on a red ground", false, red, focus},
        {"damaged row", true, QColor(0xFF, 0xFF, 0xFF), red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SentakuRow row;
        row.damaged = c.damaged;
        row.texts[sentaku_col::kDataStatus] = c.damaged ? "1" : "0";
        SentakuTableModel model;
        model.setColors({c.ground, c.ground, QColor(Qt::black), QColor(Qt::black)});
        model.setContents(std::vector<SentakuColumn>(sentaku_col::kCount), {row});
        const QModelIndex cell = model.index(0, sentaku_col::kCode);
        EXPECT_EQ(cell.data(SentakuTableModel::DamagedRole).toBool(), c.damaged);

        OpenDelegate delegate(focus, nullptr);
        QStyleOptionViewItem option;
        option.state |= QStyle::State_Selected;
        delegate.initStyleOption(&option, cell);
        EXPECT_FALSE(option.state & QStyle::State_Selected);
        EXPECT_EQ(option.backgroundBrush.color(), c.painted);
    }
}

}  // namespace
}  // namespace rendo::gui
