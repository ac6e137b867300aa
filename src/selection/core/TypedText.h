#pragma once

#include <string>

namespace rendo {

// The refusal of a text typed into a field whose value the databases or the
// settings files keep in CP932: "" when every character can be kept, else a
// message naming the field and the first character that cannot.
std::string cp932Refusal(const std::string& field, const std::string& text);

}  // namespace rendo
