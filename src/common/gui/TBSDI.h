#pragma once

#include <QDialog>
#include <QString>

class QAbstractItemView;
class QPlainTextEdit;

namespace rendo::gui {

// The base of the data-selection family's dialogs: the design font, hints
// shown in the hint memo, Esc closes, input typed ahead is dropped at show,
// the display font applied at first show, placement inside the work area.
// Closing hides the dialog; its owner frees it.
// A descendant builds its controls, sets its hint memo and, last, initOk.
class TBSDI : public QDialog {
    Q_OBJECT

public:
    explicit TBSDI(QWidget* parent = nullptr);

    bool initOk() const { return m_initOk; }
    int lastKeyReleased() const { return m_lastKey; }

    // Mode 2 centres over the main form (when it shows), every other mode on
    // the screen; the result stays inside the work area. Once positioning is
    // no longer pending, a dialog already inside the work area stays put.
    void PlaceDialog(int mode);
    void setPositioningPending(bool pending) { m_positioningPending = pending; }
    // Mode 1 the normal background, any other the read-only colours.
    static void ApplyGridColors(QAbstractItemView* grid, int mode);

protected:
    void setInitOk(bool ok) { m_initOk = ok; }
    void setHintArea(QPlainTextEdit* memo) { m_hintArea = memo; }
    QPlainTextEdit* hintArea() const { return m_hintArea; }
    // The labels took a medical corporation's wording at the first show.
    bool medicalWorded() const { return m_medicalWorded; }

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showHintOf(QWidget* widget);
    void firstShow();

    QPlainTextEdit* m_hintArea = nullptr;
    bool m_initOk = false;
    bool m_shownOnce = false;
    bool m_medicalWorded = false;
    bool m_positioningPending = true;
    int m_lastKey = 0;
};

// The hint text a control shows in the hint memo: the part after the first
// "|", else the whole hint.
QString hintText(const QString& hint);

// A label's text for a medical corporation, whose branches are facilities.
QString medicalWording(const QString& text);

// The display font's size against the base font's, in percent of the points
// a window shows.
int fontScalePercent(const QFont& base, const QFont& display);

}  // namespace rendo::gui
