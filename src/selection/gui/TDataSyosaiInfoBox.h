#pragma once

#include <QList>
#include <array>
#include <memory>
#include <string>

#include "common/gui/TBSDI.h"
#include "selection/core/DetailDataSource.h"
#include "selection/core/DetailInformation.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rendo {
class TDM;
}

namespace rendo::gui {

// "データの詳細情報": a data set's facts and status, its display name, the
// update lock, clearing a stale status, and the rebuild.
class TDataSyosaiInfoBox : public TBSDI {
    Q_OBJECT
public:
    // The status from the folder's data information.
    explicit TDataSyosaiInfoBox(TDM& module, QWidget* parent = nullptr)
        : TDataSyosaiInfoBox(module, std::make_unique<DatabaseDetailSource>(module), parent)
    {
    }
    TDataSyosaiInfoBox(TDM& module, std::unique_ptr<DetailDataSource> source,
                       QWidget* parent = nullptr);
    ~TDataSyosaiInfoBox() override;

    DetailBoxResult execute(const DetailBoxInput& input);
    // Reads the folder and fills the box, as execute does before showing it.
    void prepare(const DetailBoxInput& input);
    const DetailContents& contents() const { return m_contents; }
    const DetailBoxResult& detailResult() const { return m_result; }

    QPushButton* commandButton(int number) const
    {
        return m_commands.at(static_cast<std::size_t>(number - 1));
    }
    QLineEdit* txtListName() const { return m_name; }
    QCheckBox* cboxClearState() const { return m_clearState; }
    QCheckBox* cboxUpdateLock() const { return m_updateLock; }
    QLabel* allDataNotice() const { return m_notice; }
    QPushButton* OKBtn() const { return m_ok; }
    QPushButton* CancelBtn() const { return m_cancel; }
    // The value label beside a caption as designed ("データの状態:",
    // "本支店管理:", ...), whatever wording the box shows.
    QLabel* valueOf(const QString& caption) const;

    void reject() override { done(2); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* addRow(QWidget* group, const char* caption, int y);
    void display();
    void updateRebuildButton();
    void okClicked();
    void rebuildClicked();

    TDM& m_module;
    std::unique_ptr<DetailDataSource> m_source;
    std::int32_t m_status = 0;
    DetailBoxInput m_input;
    DetailContents m_contents;
    DetailBoxResult m_result;
    bool m_composing = false;

    std::array<QPushButton*, 7> m_commands{};
    // Held here, not found by caption: a medical corporation's wording
    // rewrites the captions when the box is first shown.
    struct ValueLabels {
        QLabel* status = nullptr;
        QLabel* folder = nullptr;
        QLabel* code = nullptr;
        QLabel* dataKind = nullptr;
        QLabel* company = nullptr;
        QLabel* kana = nullptr;
        QLabel* fiscalYear = nullptr;
        QLabel* period = nullptr;
        QLabel* personInCharge = nullptr;
        QLabel* departments = nullptr;
        QLabel* branches = nullptr;
        QLabel* entries = nullptr;
    };
    ValueLabels m_values;
    // Each value label under its designed caption.
    QList<QPair<QString, QLabel*>> m_rows;
    QLabel* m_notice = nullptr;
    QLabel* m_noticeIcon = nullptr;
    QLineEdit* m_name = nullptr;
    QCheckBox* m_clearState = nullptr;
    QCheckBox* m_updateLock = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace rendo::gui
