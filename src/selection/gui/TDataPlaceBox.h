#pragma once

#include <array>
#include <memory>

#include "common/gui/TBSDI.h"
#include "selection/core/DataPlaceEditor.h"

class QPushButton;
class QTableView;

namespace rendo {
class TDM;
}

namespace rendo::gui {

class DataPlaceModel;

// "データの場所の設定": names, renames, removes and orders the data places
// of a server installation. Every change is saved at once, so both closing
// buttons just close.
class TDataPlaceBox : public TBSDI {
    Q_OBJECT
public:
    // The places of the system database.
    explicit TDataPlaceBox(TDM& module, QWidget* parent = nullptr)
        : TDataPlaceBox(module, std::make_unique<DataPlaceListStore>(module), parent)
    {
    }
    TDataPlaceBox(TDM& module, std::unique_ptr<DataPlaceStore> store, QWidget* parent = nullptr);
    ~TDataPlaceBox() override;

    // Modal; 1 "閉じる", 2 "キャンセル" or Esc.
    int execute();
    // Reads the places and fills the grid, as opening does.
    void prepare();

    QTableView* PerfectGrid1() const { return m_grid; }
    QPushButton* F1() const { return m_buttons[0]; }
    QPushButton* F2() const { return m_buttons[1]; }
    QPushButton* F3() const { return m_buttons[2]; }
    QPushButton* F5() const { return m_buttons[3]; }
    QPushButton* F6() const { return m_buttons[4]; }
    QPushButton* F7() const { return m_buttons[5]; }
    QPushButton* btnOK() const { return m_ok; }
    QPushButton* btnCancel() const { return m_cancel; }
    int currentRow() const;

    void reject() override { done(2); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh(int current);
    void updateButtons();
    void createClicked();
    void renameClicked();
    void removeClicked();
    void moveClicked(int step);

    std::unique_ptr<DataPlaceStore> m_store;
    DataPlaceEditor m_editor;
    DataPlaceModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    std::array<QPushButton*, 6> m_buttons{};
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace rendo::gui
