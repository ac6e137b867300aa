#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QStyledItemDelegate>
#include <vector>

#include "selection/core/DataSentakuRows.h"

namespace rendo::gui {

// The data selection's rows as the grid shows them: texts, alignments, the
// row colours and the three row icons.
class SentakuTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Colors {
        QColor background;
        QColor alternate;
        QColor text;
        QColor focusText;
    };

    // True for a row whose data set is marked damaged.
    static constexpr int DamagedRole = Qt::UserRole + 1;

    explicit SentakuTableModel(QObject* parent = nullptr);

    void setContents(const std::vector<SentakuColumn>& columns,
                     const std::vector<SentakuRow>& rows);
    void setColors(const Colors& colors) { m_colors = colors; }
    // The focused row gets its own text colour.
    void setCurrentRow(int row);
    // Where the row's lock icon, shared icon and update lock stand (-1:
    // nowhere); the data selection's columns unless set.
    void setSpecialColumns(int lockIcon, int sharedIcon, int updateLock);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    static QIcon icon(RowIcon which);

private:
    std::vector<SentakuColumn> m_columns;
    std::vector<SentakuRow> m_rows;
    Colors m_colors;
    int m_current = -1;
    int m_lockIconColumn = sentaku_col::kLockIcon;
    int m_sharedIconColumn = sentaku_col::kSharedIcon;
    int m_updateLockColumn = sentaku_col::kUpdateLock;
};

// Paints the focused row with the model's colours on the focus ground
// instead of the style's selection colours; a damaged row (the model's
// DamagedRole) keeps its own ground.
class SentakuRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SentakuRowDelegate(QColor focusGround, QObject* parent)
        : QStyledItemDelegate(parent), m_focusGround(focusGround)
    {
    }
    void setFocusGround(QColor ground) { m_focusGround = ground; }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QColor m_focusGround;
};

}  // namespace rendo::gui
