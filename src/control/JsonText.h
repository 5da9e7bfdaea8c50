#pragma once
// Texts in the read-outs' JSON: a string quoted and escaped as JSON needs.
#include <string>
#include <string_view>

namespace kov {

std::string jsonString(std::string_view s);
// The same, appended to `out`.
void appendJsonString(std::string& out, std::string_view s);

}  // namespace kov
