#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/Date.h"

namespace rendo {

// What the period selector TxKikanPanel16 knows without a screen: sixteen
// slots for one fiscal year (twelve months and the closings after each
// quarter), the committed range Stno..Edno, the range shown while the user
// drags or moves with the keys, and which cells are usable. The control maps
// it to cells and colours.
class KikanPanelModel {
public:
    static constexpr int kSlotCount = 16;

    // How one cell is shown; the control picks the colours.
    enum class CellLook { Normal, Selected, Finalised, Unusable, Hidden };

    // Calls SetKikan for the calendar year of today with month-end closing.
    KikanPanelModel();
    // The same for the calendar year of the given day, so tests do not
    // depend on the clock.
    explicit KikanPanelModel(Date today);

    // The fiscal month (1-12) of a slot; the slot itself outside 0-15.
    static std::int32_t slotMonth(std::int32_t slot);
    // Slots 3, 7, 11 and 15 close a quarter or the year.
    static bool isClosingSlot(std::int32_t slot);
    // The closing date of the k-th month from start with closing day d
    // (1-28, 99 the month end); start itself for any other d.
    static Date monthDate(Date start, std::int32_t k, std::int32_t closingDay);
    // The slot of the month of date within the year that begins at start.
    static std::int32_t slotOfDate(Date start, Date date, std::int32_t closingDay);

    // Fills the cells for a fiscal year; the range becomes the whole usable
    // part of it (or its first cell when free moving is off).
    void SetKikan(std::int32_t closingDay, Date start, Date end, Date firstData);

    std::int32_t Stno() const { return m_stno; }
    std::int32_t Edno() const { return m_edno; }
    std::int32_t LastNo() const { return m_lastNo; }
    bool KikanMove() const { return m_kikanMove; }
    bool KakuteiMode() const { return m_kakuteiMode; }
    std::int32_t KakuteiMNo() const { return m_kakuteiMNo; }
    bool KBDMOUSE() const { return m_kbdMouse; }
    // Each setter answers whether the value changed (the control repaints).
    bool SetStno(std::int32_t value);
    // Clamped to LastNo.
    bool SetEdno(std::int32_t value);
    // Off: one cell only, Edno follows Stno.
    bool SetKikanMove(bool value);
    bool SetKakuteiMode(bool value);
    bool SetKakuteiMNo(std::int32_t value);
    void SetKBDMOUSE(bool value) { m_kbdMouse = value; }
    // On (the default): the cell after the last month is the year-end
    // closing. Takes effect at the next SetKikan.
    void setClosingColumn(bool on) { m_closingColumn = on; }

    // Month values of the committed range's ends.
    std::int32_t startMonthNo() const { return slotMonth(m_stno); }
    std::int32_t endMonthNo() const { return slotMonth(m_edno); }

    std::int32_t firstUsableSlot() const { return m_firstUsable; }
    std::int32_t highestSelectableSlot() const { return m_highest; }
    // Whether the last SetKikan had a closing day the month rule cannot use.
    bool closingDayRejected() const { return m_closingDayRejected; }

    const std::string& cellText(std::int32_t slot) const;
    CellLook cellLook(std::int32_t slot) const;
    // Whether the cell is shown in the selection colours at the moment
    // (the pending range while dragging or moving with the keys).
    bool cellShownSelected(std::int32_t slot) const;

    // Mouse on cell slot. Answers whether anything visible changed.
    bool pressCell(std::int32_t slot);
    bool dragOverCell(std::int32_t slot);
    // Commits what the press and drag chose; answers whether the owner's
    // mouse-up event is to be raised (always: the button came up over the
    // control).
    bool releaseMouse();

    // Keys while focused. Left/Right move the single selected cell, or the
    // drag end when extend is set and free moving is on.
    bool moveLeft(bool extend);
    bool moveRight(bool extend);
    // Enter, Shift released, focus lost: the pending keyboard range becomes
    // Stno..Edno. Answers whether there was one (the owner's mouse-up event
    // follows, as after a mouse release).
    bool commitPending();
    bool hasPending() const { return m_pending; }

private:
    bool usable(std::int32_t slot) const;
    bool moveBy(std::int32_t step, bool extend);
    void setRange(std::int32_t first, std::int32_t last);

    std::int32_t m_stno = 1;
    std::int32_t m_edno = 16;
    bool m_kikanMove = true;
    std::int32_t m_lastNo = 16;
    bool m_kbdMouse = false;
    bool m_kakuteiMode = false;
    std::int32_t m_kakuteiMNo = 0;

    std::int32_t m_closingDay = 99;
    Date m_start;
    Date m_end;
    Date m_firstData;
    bool m_closingColumn = true;
    bool m_closingDayRejected = false;
    std::int32_t m_firstUsable = 0;
    std::int32_t m_highest = 15;
    std::array<std::string, kSlotCount> m_texts{};

    // The range being chosen by mouse or keys, not yet committed.
    bool m_pressed = false;
    bool m_pending = false;
    std::int32_t m_anchor = 0;
    std::int32_t m_dragEnd = 0;
};

}  // namespace rendo
