#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "common/gui/TBSDI.h"
#include "selection/core/ServerSentaku.h"
#include "selection/gui/IncrementalSearchKeys.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace rendo {
class TDM;
}

namespace rendo::gui {

class SentakuTableModel;
class SentakuRowDelegate;

// "共有データの選択": the company data sets kept on a shared server. The
// data selection prepares it with ApplicationState().SharedServerPath and
// shows it modally; on 1 the chosen shared location, data folder and name
// are left for it. Closing only hides the dialog.
class TServerSentakuBox : public TBSDI {
    Q_OBJECT
public:
    explicit TServerSentakuBox(TDM& module, QWidget* parent = nullptr);
    ~TServerSentakuBox() override;

    // Prepares the dialog for the shared location sharedServerPath.
    void prepare(const std::string& sharedServerPath);
    // Prepared with sharedServerPath and shown modally: 1 chosen, 2 not.
    int execute(const std::string& sharedServerPath);

    // The results of a showing that answered 1.
    const std::string& chosenLocation() const { return m_chosenLocation; }
    const std::string& chosenFolder() const { return m_core.chosenFolder(); }
    const std::string& chosenName() const { return m_core.chosenName(); }

    // A record's entry in the shared list (after a rename, a lock change or
    // a refresh in the data selection).
    bool updateSharedEntry(TDataListRec& record) { return m_core.updateSharedEntry(record); }
    // A folder's shared status set to 1 or 2 when it differs; true when it
    // changed.
    bool setSharedStatus(const std::string& folder, std::int32_t status)
    {
        return m_core.setSharedStatus(folder, status);
    }

    ServerSentaku& core() { return m_core; }
    QComboBox* cmbDrive() const { return m_cmbDrive; }
    QPushButton* btnMount() const { return m_btnMount; }
    QPushButton* btnSearchCancel() const { return m_searchCancel; }
    QPushButton* btnSearch() const { return m_search; }
    QPushButton* btnDataInfo() const { return m_dataInfo; }
    QPushButton* btnListUpdate() const { return m_listUpdate; }
    QCheckBox* cboxDataListUpdate() const { return m_autoUpdate; }
    QTableView* PerfectGrid1() const { return m_grid; }
    SentakuTableModel* gridModel() const { return m_model; }
    QPlainTextEdit* HintArea() const { return m_hintArea; }
    QLineEdit* txtIncSerch() const { return m_incSearch->edit(); }
    QPushButton* commandButton(int key) const;  // 0 ESC, 1-8 F1-F8, 12 F12

    int currentRow() const;
    void setCurrentRow(int row);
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
    void fillDriveCombo();
    void showRows(int row);
    void pressKey(int key);
    void chooseCurrent();
    void driveChosen(int index);
    void mountClicked();
    void dataInfoClicked();
    void listUpdateClicked();
    void searchCancelClicked();
    void copyPasteClicked();
    void addAreaClicked();
    void deleteClicked();
    bool showBox(const SharedMessageBox& box);

    TDM& m_module;
    ServerSentaku m_core;
    ServerCommandButtons m_buttons;
    std::string m_chosenLocation;
    bool m_closing = false;
    bool m_escapePressed = false;

    QComboBox* m_cmbDrive = nullptr;
    QPushButton* m_btnMount = nullptr;
    QCheckBox* m_autoUpdate = nullptr;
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
