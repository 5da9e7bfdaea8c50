#pragma once
// The one page of the browser view: HTML, style and script in one piece, nothing fetched
// from elsewhere.
#include <string>

namespace kov::web {

// The page, starting in the night tint when `night`.
std::string pageHtml(bool night);

}  // namespace kov::web
