#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace rendo {

class Session;
class TComDataExport;
class TDataSentakuListCtl;

// The parameter text that opens the data selection for the exporter's kind
// of data and the data version it reads.
std::string selectionParameters(std::int32_t processingType, std::int32_t dataKind,
                                const std::string& requiredDataVerMajor);

inline constexpr const char* kSharePathChooseAgainQuestion =
    "共有データパスの変換に失敗しました。\rデータ選択画面を開き、選択しなおしますか？\r";
inline constexpr const char* kConnectFailedQuestion =
    "データの接続に失敗しました。\rデータ選択画面を開き、別のデータを選択しますか？\r";
inline constexpr const char* kNoRightsQuestion =
    "このデータを扱う権限がありません。\rデータ選択画面を開き、別のデータを選択しますか？\r";

// The question after a data set older than minProgramVer.
std::string oldDataVersionQuestion(const std::string& minProgramVer);

// What the flow needs of the place it runs in. Every step may be left empty:
// the conversion and the transfers then succeed, the busy indicator is not
// shown.
struct DataSelectionSteps {
    // Converts the chosen data set's path to its shared-server path; false
    // when the conversion failed.
    std::function<bool(const std::string& dataDir)> convertSharePath;
    // Fetches a shared data set before it is connected (1: it may be used).
    std::function<std::int32_t()> receiveSharedData;
    // Returns the shared data set after it was released (1: done or nothing
    // to do).
    std::function<std::int32_t()> sendSharedData;
    // The busy indicator around the connection.
    std::function<void()> connectionStarts;
    std::function<void()> connectionEnds;
};

// The conversion step through the data list control, which takes
// ServerMode first. Installations on a database server have no shared server:
// there the step succeeds without asking the control.
std::function<bool(const std::string& dataDir)> sharePathConversion(TDataSentakuListCtl& dataList);

// What the data page's list shows after the button did its work.
struct DataPageUpdate {
    enum class List { Keep, Replace, Clear };
    List list = List::Keep;
    // The key and value lines for Replace.
    std::vector<std::pair<std::string, std::string>> lines;
};

// The data page's choice of a data set: the data selection dialog opened
// through the process hook, again and again while the user wants to choose
// again after a refusal, and the connection of the chosen data set in the
// session with its checks. The window shows the busy indicator and the list;
// the decisions are here.
class DataSelectionFlow {
public:
    DataSelectionFlow(Session& session, const TComDataExport& exporter,
                      DataSelectionSteps steps = {});

    // The data page's button: releases the data set held (and returns it to
    // the shared server), lets the user choose and connects the choice.
    DataPageUpdate btnDataSentakuClick();

    // True when the user confirmed a data set in the last dialog attempt and
    // it is connected. A cancelled first attempt connects the previous
    // selection again but answers false.
    bool ConnectSelectedData(std::int32_t processingType);

    // The session's chosen data set when the last choice began.
    const std::string& previousSelection() const { return m_previousSelection; }

private:
    enum class Attempt { Connected, ChooseAgain, GiveUp };
    Attempt connectChosen();

    Session& m_session;
    const TComDataExport& m_exporter;
    DataSelectionSteps m_steps;
    std::string m_previousSelection;
};

}  // namespace rendo
