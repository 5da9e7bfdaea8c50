#include "display/Templates.h"

#include "platform/Console.h"
#include "platform/ShiftJis.h"

namespace kov {
// Placeholder until the template engine lands.
std::string formatTemplate(std::string_view, std::span<const FormatItem>) { return {}; }
void writeFormatted(Console& console, std::string_view tmpl, std::initializer_list<FormatItem> items) {
  console.writeText(formatTemplate(tmpl, std::span<const FormatItem>(items.begin(), items.size())));
}
std::string toFullWidth(std::string_view s) { return std::string(s); }
std::string integerText(std::int16_t n) { return (n >= 0 ? " " : "") + std::to_string(n); }
std::string trimLeft(std::string_view s) { return std::string(s); }
Templates makeTemplates() { return Templates{sj("## : ## : ##"), sj("## h ## m ## s"), sj("  ### ﾟ ## ' ## \"")}; }
}  // namespace kov
