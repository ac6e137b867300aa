#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace rendo {

class TDataSentakuListCtl;

inline constexpr const char* kReceivingCaption = "共有データ受信中";
inline constexpr const char* kReceivingText = "共有データから受信中…";
inline constexpr const char* kSendingCaption = "共有データ送信中";
inline constexpr const char* kSendingText = "共有データへ送信中…";

// How the transfer shows itself: the busy indicator while copying and the
// notice box of two lines. Empty functions show nothing (the notice then
// goes out as an ordinary information message).
struct SharedTransferDisplay {
    std::function<void(const char* caption, const char* text)> busyStarts;
    std::function<void()> busyEnds;
    std::function<void(const std::string& first, const std::string& second)> notice;
};

// When the chosen data set comes from the shared server and goes back to it:
// received before it is connected, sent back when it is released (another
// choice, a failed connection, the close-down). The copying and the lists
// are the data list store's.
class SharedDataTransfer {
public:
    SharedDataTransfer(TDataSentakuListCtl& dataList, SharedTransferDisplay display = {});

    // 1: the data set in DataDir may be used; 0: not (the caller offers the
    // selection again).
    std::int32_t ReceiveSharedData(bool automatic);
    // 1: nothing to do or sent back; 0: not sent.
    std::int32_t SendSharedData(bool automatic);

private:
    // A row that says this computer took its data set: whether the server
    // agrees (its claim names this computer), the data set went back before
    // the row could say so, or the server knows nothing of the take.
    enum class TakenRow { Held, KeptBefore, Orphaned };
    TakenRow checkTakenRow(const std::string& sharePath);
    void busyStarts(const char* caption, const char* text);
    void busyEnds();
    void notice(const std::string& first, const std::string& second);

    TDataSentakuListCtl& m_dataList;
    SharedTransferDisplay m_display;
    bool m_busy = false;
};

}  // namespace rendo
