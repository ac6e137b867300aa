#pragma once

// The busy dialog's caption and text while a data set comes from or goes to
// the shared server, the same for the wizard and the data selection.
namespace rendo::transfer_texts {

inline constexpr const char* kReceivingCaption = "共有データ受信中";
inline constexpr const char* kReceivingText = "共有データから受信中…";
inline constexpr const char* kSendingCaption = "共有データ送信中";
inline constexpr const char* kSendingText = "共有データへ送信中…";

}  // namespace rendo::transfer_texts
