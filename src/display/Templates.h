#pragma once
// Numeric templates and the small text conversions of the display.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace kov {

class Console;

// One item written through a template: a number (16-bit integer or single) or a text.
struct FormatItem {
  bool isText = false;
  float number = 0;
  std::string text;
  FormatItem(int v) : number(static_cast<float>(v)) {}
  FormatItem(std::int16_t v) : number(static_cast<float>(v)) {}
  FormatItem(float v) : number(v) {}
  FormatItem(std::string v) : isText(true), text(std::move(v)) {}
  FormatItem(const char* v) : isText(true), text(v) {}
};

// The text that writeFormatted writes (template and items are Shift-JIS).
std::string formatTemplate(std::string_view tmpl, std::span<const FormatItem> items);
void writeFormatted(Console& console, std::string_view tmpl, std::initializer_list<FormatItem> items);

std::string toFullWidth(std::string_view sjis);
std::string integerText(std::int16_t n);
std::string trimLeft(std::string_view sjis);

// The shared numeric templates, in Shift-JIS.
struct Templates {
  std::string clock;  // "## : ## : ##"
  std::string hour;   // "## h ## m ## s"
  std::string angle;  // "  ### ﾟ ## ' ## \""
};
Templates makeTemplates();

}  // namespace kov
