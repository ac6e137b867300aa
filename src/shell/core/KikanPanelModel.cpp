/*
 * Keeps the period selector's state without a screen. SetKikan turns a fiscal year's closing day,
 * start, end and first data date into sixteen slot texts, the usable bounds and a first committed
 * range Stno..Edno. Mouse presses, drags and key moves change only a provisional range in m_anchor
 * and m_dragEnd, marked by m_pressed or m_pending. releaseMouse or commitPending copies that
 * range, ordered, into Stno..Edno through the setters, so Edno stays clamped to LastNo. cellLook
 * and cellShownSelected read whichever range is active, so the control repaints from the model
 * alone.
 */
#include "shell/core/KikanPanelModel.h"

#include <algorithm>

namespace rendo {
namespace {

// Slot to month ordinal; each closing slot repeats the month of the quarter it closes, so slot 7
// answers 6.
constexpr std::array<std::int32_t, KikanPanelModel::kSlotCount> kSlotMonths = {
    1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12, 12};

bool validClosingDay(std::int32_t day)
{
    return (day >= 1 && day <= 28) || day == 99;
}

// The same day k months later, clamped to the length of that month.
Date shiftMonths(Date date, std::int32_t months)
{
    const auto ymd = date.ymd();
    // Counting months from year zero makes the carry into the year plain division: 2023-11-30 plus
    // 3 gives index 2023*12+10+3, year 2024, month 2, and day min(30, 29) = 29.
    const int index = ymd.year * 12 + (ymd.month - 1) + months;
    const int year = index / 12;
    const int month = index % 12 + 1;
    const int day = std::min(ymd.day, Date::daysInMonth(year, month));
    return Date::fromYmd(year, month, day).value_or(date);
}

Date calendarYearDay(Date today, int month, int day)
{
    return Date::fromYmd(today.year(), month, day).value_or(today);
}

}  // namespace

KikanPanelModel::KikanPanelModel() : KikanPanelModel(Date::today()) {}

KikanPanelModel::KikanPanelModel(Date today)
{
    const Date first = calendarYearDay(today, 1, 1);
    SetKikan(99, first, calendarYearDay(today, 12, 31), first);
}

std::int32_t KikanPanelModel::slotMonth(std::int32_t slot)
{
    if (slot < 0 || slot >= kSlotCount) {
        return slot;
    }
    return kSlotMonths[static_cast<std::size_t>(slot)];
}

bool KikanPanelModel::isClosingSlot(std::int32_t slot)
{
    return slot == 3 || slot == 7 || slot == 11 || slot == 15;
}

Date KikanPanelModel::monthDate(Date start, std::int32_t k, std::int32_t closingDay)
{
    if (!validClosingDay(closingDay) || start.isNull()) {
        return start;
    }
    // A start after the closing day belongs to the month that closes next: 2024-04-20 with closing
    // day 15 and k = 0 shifts one month to 2024-05-15; with 99 there is no shift, and k = 2 from
    // 2024-04-01 gives 2024-06-30.
    const std::int32_t extra = closingDay < start.day() ? 1 : 0;
    const Date month = shiftMonths(start, k + extra);
    const int last = Date::daysInMonth(month.year(), month.month());
    return Date::fromYmd(month.year(), month.month(), closingDay == 99 ? last : closingDay)
        .value_or(month);
}

std::int32_t KikanPanelModel::slotOfDate(Date start, Date date, std::int32_t closingDay)
{
    const Date from = monthDate(start, 0, closingDay);
    const Date to = monthDate(date, 0, closingDay);
    const std::int32_t e = (to.year() - from.year()) * 12 + to.month() - from.month();
    if (e < 0 || e > 14) {
        return 15;
    }
    // One closing slot follows every three months: e = 3 gives slot 4, e = 11 gives slot 14.
    return e + e / 3;
}

void KikanPanelModel::SetKikan(std::int32_t closingDay, Date start, Date end, Date firstData)
{
    m_closingDay = closingDay;
    m_start = start;
    m_end = end;
    m_firstData = firstData;
    m_closingDayRejected = !validClosingDay(closingDay);
    // Any drag or key range in progress is dropped, so the new year starts from its committed
    // range.
    m_pressed = false;
    m_pending = false;

    // For January 1 to December 31 with month-end closing, e = 11 gives endSlot 14, m_lastNo 15
    // (the year-end cell) and, with the closing column on, m_highest 15.
    const std::int32_t endSlot = slotOfDate(start, end, closingDay);
    m_highest = m_closingColumn ? endSlot + 1 : endSlot;
    m_lastNo = endSlot + 1;

    m_firstUsable = slotOfDate(start, firstData, closingDay);
    m_stno = m_firstUsable;
    m_edno = m_kikanMove ? m_highest : m_stno;

    for (std::int32_t slot = 0; slot < kSlotCount; ++slot) {
        std::string& text = m_texts[static_cast<std::size_t>(slot)];
        if (slot > m_lastNo) {
            text.clear();
        } else if (slot == m_lastNo || slot == 15) {
            text = "決";
        } else if (isClosingSlot(slot)) {
            text = "・";
        } else {
            // slot - slot/4 skips the closing slots before it, so slot 5 shows month k = 4 from
            // start.
            text = std::to_string(monthDate(start, slot - slot / 4, closingDay).month());
        }
    }
    m_anchor = m_stno;
    m_dragEnd = m_edno;
}

bool KikanPanelModel::SetStno(std::int32_t value)
{
    const bool changed = value != m_stno;
    m_stno = value;
    return changed;
}

bool KikanPanelModel::SetEdno(std::int32_t value)
{
    const std::int32_t clamped = std::min(value, m_lastNo);
    const bool changed = clamped != m_edno;
    m_edno = clamped;
    return changed;
}

bool KikanPanelModel::SetKikanMove(bool value)
{
    const bool changed = value != m_kikanMove;
    m_kikanMove = value;
    if (!value) {
        SetEdno(m_stno);
    }
    return changed;
}

bool KikanPanelModel::SetKakuteiMode(bool value)
{
    const bool changed = value != m_kakuteiMode;
    m_kakuteiMode = value;
    return changed;
}

bool KikanPanelModel::SetKakuteiMNo(std::int32_t value)
{
    const bool changed = value != m_kakuteiMNo;
    m_kakuteiMNo = value;
    return changed;
}

const std::string& KikanPanelModel::cellText(std::int32_t slot) const
{
    // A static empty string, so the reference returned for an out-of-range slot stays valid after
    // the call.
    static const std::string none;
    if (slot < 0 || slot >= kSlotCount) {
        return none;
    }
    return m_texts[static_cast<std::size_t>(slot)];
}

bool KikanPanelModel::cellShownSelected(std::int32_t slot) const
{
    if (m_pressed || m_pending) {
        return slot >= std::min(m_anchor, m_dragEnd) && slot <= std::max(m_anchor, m_dragEnd);
    }
    return slot >= m_stno && slot <= m_edno;
}

KikanPanelModel::CellLook KikanPanelModel::cellLook(std::int32_t slot) const
{
    // The checks run in this order, so an unusable cell is never shown Selected and a selected one
    // never Finalised.
    if (slot > m_lastNo) {
        return m_closingColumn ? CellLook::Hidden : CellLook::Unusable;
    }
    if (slot < m_firstUsable) {
        return CellLook::Unusable;
    }
    if (cellShownSelected(slot)) {
        return CellLook::Selected;
    }
    if (m_kakuteiMode && slot < m_kakuteiMNo) {
        return CellLook::Finalised;
    }
    return CellLook::Normal;
}

bool KikanPanelModel::usable(std::int32_t slot) const
{
    return slot >= 0 && slot < kSlotCount && slot >= m_firstUsable && slot <= m_lastNo;
}

// A press starts a new drag at the cell and drops any pending key range; with the closing column
// off m_highest is one below LastNo, so the last cell cannot be pressed.
bool KikanPanelModel::pressCell(std::int32_t slot)
{
    // Cells before the data's first month are disabled and take no clicks.
    if (slot > m_highest || !usable(slot)) {
        return false;
    }
    m_pressed = true;
    m_pending = false;
    m_anchor = slot;
    m_dragEnd = slot;
    return true;
}

bool KikanPanelModel::dragOverCell(std::int32_t slot)
{
    // A drag only moves the end when free moving is on; the same cell again answers false, so
    // nothing repaints.
    if (!m_pressed || !m_kikanMove || !usable(slot) || slot == m_dragEnd) {
        return false;
    }
    m_dragEnd = slot;
    return true;
}

bool KikanPanelModel::releaseMouse()
{
    if (m_pressed) {
        m_pressed = false;
        setRange(std::min(m_anchor, m_dragEnd), std::max(m_anchor, m_dragEnd));
    }
    return true;
}

bool KikanPanelModel::moveLeft(bool extend)
{
    return moveBy(-1, extend);
}

bool KikanPanelModel::moveRight(bool extend)
{
    return moveBy(1, extend);
}

bool KikanPanelModel::moveBy(std::int32_t step, bool extend)
{
    if (m_pressed) {
        return false;
    }
    // The last cell only exists while it lies on the strip.
    const std::int32_t top = std::min(m_highest, kSlotCount - 1);
    const auto within = [&](std::int32_t slot) { return std::clamp(slot, m_firstUsable, top); };
    if (extend && m_kikanMove) {
        if (!m_pending) {
            m_anchor = m_stno;
            m_dragEnd = m_edno;
        }
        m_dragEnd = within(m_dragEnd + step);
    } else {
        // Without extend a single cell moves: with Stno 2, Right gives anchor and end 3, and the
        // next Right goes on from 3 rather than from Stno.
        const std::int32_t from = m_pending ? m_dragEnd : m_stno;
        m_anchor = m_dragEnd = within(from + step);
    }
    m_pending = true;
    return true;
}

bool KikanPanelModel::commitPending()
{
    if (!m_pending) {
        return false;
    }
    m_pending = false;
    setRange(std::min(m_anchor, m_dragEnd), std::max(m_anchor, m_dragEnd));
    return true;
}

void KikanPanelModel::setRange(std::int32_t first, std::int32_t last)
{
    SetStno(first);
    SetEdno(last);
}

}  // namespace rendo
