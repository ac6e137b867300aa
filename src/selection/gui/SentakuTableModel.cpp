/*
 * A table model that serves SentakuRow texts, alignments, colours and lock/shared icons to a grid,
 * plus a delegate that replaces the style's selection painting. setContents and setSpecialColumns
 * reset the whole model. setCurrentRow only repaints the foreground of the old and new focused
 * rows. The delegate reads DamagedRole and ForegroundRole back from the model, so the model alone
 * decides how the focused row looks.
 */
#include "selection/gui/SentakuTableModel.h"

#include <QPainter>
#include <QPixmap>

namespace rendo::gui {

namespace {

// Draws a 16×16 padlock: an arc shackle with two short legs, a rounded body and a keyhole dot. Qt
// arc angles are in sixteenths of a degree, so 180 * 16 is a half circle.
QIcon drawLock()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 2));
    painter.drawArc(QRectF(4, 1, 8, 9), 0, 180 * 16);
    painter.drawLine(QPointF(4, 5.5), QPointF(4, 8));
    painter.drawLine(QPointF(12, 5.5), QPointF(12, 8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xD4, 0xA0, 0x17));
    painter.drawRoundedRect(QRectF(2, 7, 12, 8), 1.5, 1.5);
    painter.setBrush(QColor(0x40, 0x30, 0x00));
    painter.drawEllipse(QPointF(8, 10.5), 1.4, 1.4);
    return QIcon(picture);
}

// A folder with an arrow up: the data rest on the shared server.
QIcon drawShared()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x1E, 0x5A, 0xA0), 1));
    painter.setBrush(QColor(0x8C, 0xC4, 0xF0));
    painter.drawRect(QRectF(1.5, 6.5, 13, 8));
    painter.drawRect(QRectF(1.5, 4.5, 5, 2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1E, 0x5A, 0xA0));
    const QPointF arrow[] = {{8, 0.5}, {12.5, 5}, {10, 5}, {10, 9}, {6, 9}, {6, 5}, {3.5, 5}};
    painter.drawPolygon(arrow, 7);
    return QIcon(picture);
}

}  // namespace

SentakuTableModel::SentakuTableModel(QObject* parent) : QAbstractTableModel(parent) {}

QIcon SentakuTableModel::icon(RowIcon which)
{
    // As function-local statics, each icon is drawn once on the first call and reused afterwards.
    static const QIcon lock = drawLock();
    static const QIcon shared = drawShared();
    switch (which) {
        case RowIcon::Lock:
            return lock;
        case RowIcon::SharedKept:
            return shared;
        case RowIcon::Blank:
            break;
    }
    // Blank, and any value not listed, gives a null icon, so the cell shows nothing.
    return {};
}

void SentakuTableModel::setContents(const std::vector<SentakuColumn>& columns,
                                    const std::vector<SentakuRow>& rows)
{
    beginResetModel();
    m_columns = columns;
    m_rows = rows;
    // A focused row past the new end is dropped. Example: current 5 with 3 new rows becomes -1,
    // while current 2 is kept even though that row may now hold other data.
    if (m_current >= static_cast<int>(m_rows.size())) {
        m_current = -1;
    }
    endResetModel();
}

void SentakuTableModel::setCurrentRow(int row)
{
    const int before = m_current;
    m_current = row;
    const int last = columnCount() - 1;
    // The old and new rows are both repainted, and negative or out-of-range ones are skipped.
    // Example: moving from 3 to -1 repaints only row 3. Only ForegroundRole is announced as
    // changed.
    for (int changed : {before, row}) {
        if (changed >= 0 && changed < rowCount()) {
            emit dataChanged(index(changed, 0), index(changed, last), {Qt::ForegroundRole});
        }
    }
}

void SentakuTableModel::setSpecialColumns(int lockIcon, int sharedIcon, int updateLock)
{
    beginResetModel();
    m_lockIconColumn = lockIcon;
    m_sharedIconColumn = sharedIcon;
    m_updateLockColumn = updateLock;
    endResetModel();
}

int SentakuTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int SentakuTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant SentakuTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    const SentakuRow& row = m_rows[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<std::size_t>(index.column());
    switch (role) {
        case Qt::DisplayRole:
            // Icon columns return no text, so the cell shows only its icon.
            if (index.column() == m_lockIconColumn || index.column() == m_sharedIconColumn) {
                return {};
            }
            // row.texts must hold at least as many entries as there are columns.
            return QString::fromStdString(row.texts[column]);
        case Qt::DecorationRole:
            if (index.column() == m_lockIconColumn) {
                return icon(row.lockIcon);
            }
            if (index.column() == m_sharedIconColumn) {
                return icon(row.sharedIcon);
            }
            return {};
        case Qt::TextAlignmentRole:
            switch (m_columns[column].align) {
                case ColumnAlign::Right:
                    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
                case ColumnAlign::Center:
                    return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
                case ColumnAlign::Left:
                    break;
            }
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            // A damaged row's red overrides the alternating background.
            if (row.damaged) {
                return QColor(0xFF, 0x00, 0x00);
            }
            return row.alternate ? m_colors.alternate : m_colors.background;
        case Qt::ForegroundRole:
            // The checks run in this order: grey rows, then the focused non-damaged row, then
            // plain text. Example: a focused row whose update-lock column reads "1" is grey,
            // otherwise it gets focusText. A damaged focused row gets plain text.
            if (row.grey) {
                return QColor(0x80, 0x80, 0x80);
            }
            if (index.row() == m_current && !row.damaged) {
                const bool locked = m_updateLockColumn >= 0 &&
                                    row.texts[static_cast<std::size_t>(m_updateLockColumn)] == "1";
                return locked ? QColor(0x80, 0x80, 0x80) : m_colors.focusText;
            }
            return m_colors.text;
        case DamagedRole:
            return row.damaged;
        default:
            return {};
    }
}

QVariant SentakuTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount()) {
            return {};
        }
        return QString::fromStdString(m_columns[static_cast<std::size_t>(section)].header);
    }
    if (section < 0 || section >= rowCount()) {
        return {};
    }
    // The vertical header shows each row's kNo text.
    return QString::fromStdString(
        m_rows[static_cast<std::size_t>(section)].texts[sentaku_col::kNo]);
}

void SentakuRowDelegate::initStyleOption(QStyleOptionViewItem* option,
                                         const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Unselected cells are painted as the base class set them up.
    if (!(option->state & QStyle::State_Selected)) {
        return;
    }
    // Clearing Selected stops the style painting its selection colours. The focus ground replaces
    // them, but a damaged row keeps the model's red.
    option->state &= ~QStyle::State_Selected;
    if (!index.data(SentakuTableModel::DamagedRole).toBool()) {
        option->backgroundBrush = m_focusGround;
    }
    // The text colour comes from the model's ForegroundRole, so the focused row shows focusText or
    // grey on the focus ground.
    const QVariant text = index.data(Qt::ForegroundRole);
    if (text.canConvert<QColor>()) {
        option->palette.setColor(QPalette::Text, text.value<QColor>());
    }
}

}  // namespace rendo::gui
