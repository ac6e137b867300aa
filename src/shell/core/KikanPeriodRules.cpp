/*
 * Adjusts the selector's committed range to the variant's rules after a release and on Next,
 * working only through Stno, Edno and their setters. HJ and RC fix the start at the data's start
 * slot and allow only the first half (to slot 7) or the full year (to slot 15), and only the full
 * year when the data begins mid-year. SY moves a start off a closing slot; UG_G, after a release
 * only, stretches an end to the closing that follows it.
 */
#include "shell/core/KikanPeriodRules.h"

#include "common/UserMessages.h"

namespace rendo {
namespace {

// Slot 7 closes the second quarter, so a range ending there is the first half.
constexpr std::int32_t kFirstHalfEnd = 7;
constexpr std::int32_t kFullYearEnd = 15;

bool halfOrFullYearVariant(std::string_view variant)
{
    return variant == "HJ" || variant == "RC";
}

bool startsMidYear(const KikanPeriodContext& context)
{
    return context.kaisino >= 2;
}

void setRange(KikanPanelModel& panel, std::int32_t first, std::int32_t last)
{
    panel.SetStno(first);
    panel.SetEdno(last);
}

// A data set that begins with the year: the end decides between the first
// half and the full year.
void snapToHalfOrFullYear(KikanPanelModel& panel, std::int32_t startSlot)
{
    // An end up to 7 snaps to 7 and one up to 15 snaps to 15: Edno 5 gives startSlot..7, Edno 9
    // gives startSlot..15.
    if (panel.Edno() <= kFirstHalfEnd) {
        setRange(panel, startSlot, kFirstHalfEnd);
    } else if (panel.Edno() <= kFullYearEnd) {
        setRange(panel, startSlot, kFullYearEnd);
    }
}

bool coversFullYearFrom(const KikanPanelModel& panel, std::int32_t startSlot)
{
    return panel.Stno() == startSlot && panel.Edno() == kFullYearEnd;
}

void moveStartOffClosing(KikanPanelModel& panel)
{
    if (KikanPanelModel::isClosingSlot(panel.Stno())) {
        panel.SetStno(panel.Stno() - 1);
    }
}

}  // namespace

void applyKikanMouseUpRules(KikanPanelModel& panel, const KikanPeriodContext& context)
{
    const std::int32_t s = context.startSlot;
    // With free moving off, the single cell is put back on the start slot.
    if (!panel.KikanMove()) {
        panel.SetStno(s);
    }
    if (halfOrFullYearVariant(context.variant)) {
        panel.SetStno(s);
        if (!startsMidYear(context)) {
            snapToHalfOrFullYear(panel, s);
        } else if (!coversFullYearFrom(panel, s)) {
            showMessage(MessageKind::Information,
                        "期中開始のため、計算対象期間は「通期」を設定します。\r");
            setRange(panel, s, kFullYearEnd);
        }
    } else if (context.variant == "SY") {
        moveStartOffClosing(panel);
    } else if (context.variant == "UG_G") {
        // The last month (LastNo - 1) extends to the year-end slot, which SetEdno clamps to
        // LastNo; otherwise a month just before a quarter closing takes the closing too, so Edno 6
        // becomes 7.
        if (panel.Edno() == panel.LastNo() - 1) {
            panel.SetEdno(kFullYearEnd);
        } else if (panel.Edno() < kFullYearEnd &&
                   KikanPanelModel::isClosingSlot(panel.Edno() + 1)) {
            panel.SetEdno(panel.Edno() + 1);
        }
    }
}

void applyKikanNextRules(KikanPanelModel& panel, const KikanPeriodContext& context)
{
    const std::int32_t s = context.startSlot;
    if (halfOrFullYearVariant(context.variant)) {
        panel.SetStno(s);
        if (!startsMidYear(context)) {
            snapToHalfOrFullYear(panel, s);
        } else if (!coversFullYearFrom(panel, s)) {
            setRange(panel, s, kFullYearEnd);
            showMessage(MessageKind::Information,
                        "期中開始のため、計算対象期間は通期に設定します。\r");
        }
    } else if (context.variant == "SY") {
        moveStartOffClosing(panel);
    }
}

}  // namespace rendo
