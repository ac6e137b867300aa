#pragma once

#include <QColor>
#include <QFrame>
#include <QRect>
#include <cstdint>

#include "common/Date.h"
#include "shell/core/KikanPanelModel.h"

namespace rendo::gui {

// The period selector: a strip of sixteen cells for one fiscal year (twelve
// months and four closings) on which the user picks a range with the mouse
// or the keys. The rules live in KikanPanelModel; this control draws them
// and turns mouse and keys into its calls. mouseUp() is raised whenever a
// choice is completed, so the owner can apply its period rules to model()
// and call update().
class TxKikanPanel16 : public QFrame {
    Q_OBJECT

public:
    explicit TxKikanPanel16(QWidget* parent = nullptr);

    virtual void SetKikan(std::int32_t closingDay, Date start, Date end, Date firstData);

    std::int32_t Stno() const { return m_model.Stno(); }
    std::int32_t Edno() const { return m_model.Edno(); }
    std::int32_t GetLastNo() const { return m_model.LastNo(); }
    bool KikanMove() const { return m_model.KikanMove(); }
    bool KakuteiMode() const { return m_model.KakuteiMode(); }
    std::int32_t KakuteiMNo() const { return m_model.KakuteiMNo(); }
    bool KBDMOUSE() const { return m_model.KBDMOUSE(); }
    std::int32_t StartMonthNo() const { return m_model.startMonthNo(); }
    std::int32_t EndMonthNo() const { return m_model.endMonthNo(); }
    QColor BackColor() const { return m_backColor; }
    QColor FontColor() const { return m_fontColor; }
    QColor DisabelColor() const { return m_disabelColor; }
    QColor KakuteiBackColor() const { return m_kakuteiBackColor; }
    QColor KakuteiFontColor() const { return m_kakuteiFontColor; }

    void SetStno(std::int32_t value);
    void SetEdno(std::int32_t value);
    void SetKikanMove(bool value);
    void SetKakuteiMode(bool value);
    void SetKakuteiMNo(std::int32_t value);
    void SetKBDMOUSE(bool value) { m_model.SetKBDMOUSE(value); }
    void SetBackColor(const QColor& value);
    void SetFontColor(const QColor& value);
    void SetDisabelColor(const QColor& value);
    void SetKakuteiBackColor(const QColor& value);
    void SetKakuteiFontColor(const QColor& value);

    // For the owner's rules; call update() after changing it.
    KikanPanelModel& model() { return m_model; }
    const KikanPanelModel& model() const { return m_model; }

    // Where a cell lies in the control; -1 for a point on no cell.
    QRect cellRect(std::int32_t slot) const;
    std::int32_t slotAt(const QPoint& point) const;

signals:
    void mouseUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setColour(QColor& colour, const QColor& value);
    void commitKeys();

    KikanPanelModel m_model;
    QColor m_backColor{0, 0, 0x80};
    QColor m_fontColor{Qt::white};
    QColor m_disabelColor{0xC0, 0xC0, 0xC0};
    QColor m_kakuteiBackColor{0xFF, 0x80, 0x40};
    QColor m_kakuteiFontColor{Qt::white};
};

}  // namespace rendo::gui
