#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/gui/TBSDI.h"
#include "selection/core/DataSentaku.h"
#include "selection/gui/IncrementalSearchKeys.h"
#include "session/ProcessHook.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;
class QWidget;

namespace rendo {
class TDM;
class TDataPlaceList;
}  // namespace rendo

namespace rendo::gui {

class SentakuTableModel;
class SentakuRowDelegate;
class TServerSentakuBox;

// "データ選択": picks one company data set of the data list and hands its
// folder to the caller through ApplicationState (processing type 3).
class TDataSentakuBox : public TBSDI, public IProcessForm {
    Q_OBJECT
public:
    explicit TDataSentakuBox(TDM& module, QWidget* parent = nullptr);
    ~TDataSentakuBox() override;

    // IProcessForm: mode 1 modal (1 chosen, 2 cancelled, -1 refused),
    // any other shown without waiting.
    std::int32_t Execute(std::uint8_t mode) override;
    void SetParams(const std::vector<std::string>& params) override;

    // Prepares the list as Execute does before showing.
    void prepare();

    DataSentaku& core() { return m_core; }
    QTableView* PerfectGrid1() const { return m_grid; }
    SentakuTableModel* gridModel() const { return m_model; }
    QPushButton* commandButton(int key) const;  // 0 ESC, 1-8 F1-F8, 12 F12
    QPushButton* ESC() const { return m_esc; }
    QPushButton* F12() const { return m_f12; }
    QLineEdit* txtIncSerch() const { return m_incSearch->edit(); }
    QTimer* IncSerchTimer() const { return m_incSearch->timer(); }
    QCheckBox* cboxKyoyuDataAuto() const { return m_kyoyuAuto; }
    QPushButton* btnKyoyuDataUp() const { return m_kyoyuUp; }
    QPushButton* btnKyoyuDataDown() const { return m_kyoyuDown; }
    // The shared data selection "共有取得" opens on an empty row; null until
    // first needed.
    TServerSentakuBox* serverSentakuBox() const { return m_serverBox; }
    QPushButton* btnSearch() const { return m_search; }
    QPushButton* btnSearchCancel() const { return m_searchCancel; }
    QPushButton* btnDataInfo() const { return m_dataInfo; }
    QPushButton* btnListUpdate() const { return m_listUpdate; }
    QWidget* pnlDataMan() const { return m_pnlDataMan; }
    QComboBox* cmbDataMan() const { return m_cmbDataMan; }
    QPushButton* btnDataMan() const { return m_btnDataMan; }
    QPlainTextEdit* HintArea() const { return m_hintArea; }

    int currentRow() const;
    void setCurrentRow(int row);
    // The command buttons' captions and states again.
    void SetCommandButton();

    void reject() override;
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void setHints();
    void applyColumns();
    // The core's rows into the grid, scrolled to top when given, row (kept
    // inside the list) current, and the command buttons again: the one way
    // the grid is refilled.
    void showRows(int row, int top = -1);
    void focusCurrentData();
    void chooseCurrent();
    void headerClicked(int column);
    void cellClicked(const QModelIndex& index);
    void fillDataPlaces();
    void dataPlaceChanged();
    void dataPlaceLeft();
    void dataManClicked();
    void dataInfoClicked();
    void listUpdateClicked();
    void kyoyuAutoClicked();
    void kyoyuDownClicked();
    void kyoyuUpClicked();
    void takeSharedRow(int row);
    void takeIntoEmptyRow(int row);
    // The row of the parent of row's data set.
    int parentRowOf(int row) const;
    void showStateBox(const DataStateMessage& message);

    TDM& m_module;
    DataSentaku m_core;
    std::unique_ptr<TDataPlaceList> m_places;
    bool m_paramsRefused = false;
    bool m_placeChanging = false;
    bool m_closing = false;
    CommandButtons m_buttons;
    SharedButtons m_shared;
    TServerSentakuBox* m_serverBox = nullptr;

    QWidget* m_pnlDataMan = nullptr;
    QComboBox* m_cmbDataMan = nullptr;
    QPushButton* m_btnDataMan = nullptr;
    QCheckBox* m_kyoyuAuto = nullptr;
    QPushButton* m_kyoyuUp = nullptr;
    QPushButton* m_kyoyuDown = nullptr;
    QPushButton* m_searchCancel = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_dataInfo = nullptr;
    QPushButton* m_listUpdate = nullptr;
    QTableView* m_grid = nullptr;
    SentakuTableModel* m_model = nullptr;
    SentakuRowDelegate* m_delegate = nullptr;
    QPlainTextEdit* m_hintArea = nullptr;
    QPushButton* m_esc = nullptr;
    std::array<QPushButton*, 8> m_f{};
    QPushButton* m_f12 = nullptr;
    std::unique_ptr<IncrementalSearch> m_incSearch;
};

}  // namespace rendo::gui

namespace rendo {
// Registers the data selection under "VzDataSenkaku" for ProcessHook.
void registerDataSelection(TDM& module);
}  // namespace rendo
