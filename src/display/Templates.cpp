#include "display/Templates.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "machine/Console.h"
#include "machine/ShiftJis.h"

namespace kov {

namespace {

// Length in bytes of the character that starts at s[i]: 2 for a double-byte character.
std::size_t characterLength(std::string_view s, std::size_t i) {
  const auto b = static_cast<std::uint8_t>(s[i]);
  if (isLeadByte(b) && i + 1 < s.size() && isTrailByte(static_cast<std::uint8_t>(s[i + 1]))) return 2;
  return 1;
}

enum class FieldKind { numeric, character };

struct Field {
  FieldKind kind = FieldKind::numeric;
  std::size_t begin = 0, end = 0;  // bytes of the template
  int width = 0;                   // positions, the "." included
  int decimals = 0;
  bool point = false;
};

// The field that starts at byte i of the template, if one does.
bool fieldAt(std::string_view t, std::size_t i, Field& f) {
  if (t[i] == '!') {
    f = Field{FieldKind::character, i, i + 1, 1, 0, false};
    return true;
  }
  const bool opensWithPoint = t[i] == '.' && i + 1 < t.size() && t[i + 1] == '#';
  if (t[i] != '#' && !opensWithPoint) return false;
  f = Field{FieldKind::numeric, i, i, 0, 0, false};
  std::size_t j = i;
  while (j < t.size() && t[j] == '#') ++j;
  if (j < t.size() && t[j] == '.') {
    f.point = true;
    ++j;
    while (j < t.size() && t[j] == '#') {
      ++j;
      ++f.decimals;
    }
  }
  f.end = j;
  f.width = static_cast<int>(j - i);
  return true;
}

// Rounds a number to `decimals` places from its 7-digit decimal form, halves away from
// zero: the digits of the scaled whole number (no sign), "0" for zero.
std::string roundedDigits(float value, int decimals, bool& negative) {
  negative = false;
  if (value == 0) return "0";
  // Whole numbers below 10^7 are their own 7-digit form (most of the panel's values).
  if (std::fabs(value) < 1e7f && value == std::trunc(value)) {
    negative = value < 0;
    return std::to_string(static_cast<long>(std::fabs(value))) + std::string(static_cast<std::size_t>(std::max(decimals, 0)), '0');
  }
  // The same text as printf's "%.6e", made without the printf machinery.
  char buf[32];
  const auto written = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::scientific, 6);
  std::string_view s(buf, static_cast<std::size_t>(written.ptr - buf));
  if (s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  // s is "d.dddddde[+-]xx"
  std::string digits;
  digits += s[0];
  digits += s.substr(2, 6);
  const int exponent = std::atoi(std::string(s.substr(9)).c_str());
  const int keep = exponent + 1 + decimals;  // digits of the scaled whole number
  std::string kept;
  bool roundUp = false;
  if (keep < 0) {
    kept = "";
  } else if (keep < 7) {
    kept = digits.substr(0, static_cast<std::size_t>(keep));
    roundUp = digits[static_cast<std::size_t>(keep)] >= '5';
  } else {
    kept = digits + std::string(static_cast<std::size_t>(keep - 7), '0');
  }
  if (roundUp) {
    int k = static_cast<int>(kept.size()) - 1;
    while (k >= 0 && kept[static_cast<std::size_t>(k)] == '9') kept[static_cast<std::size_t>(k--)] = '0';
    if (k < 0)
      kept.insert(kept.begin(), '1');
    else
      ++kept[static_cast<std::size_t>(k)];
  }
  const std::size_t first = kept.find_first_not_of('0');
  if (first == std::string::npos) {
    negative = false;  // rounded to zero: no sign
    return "0";
  }
  return kept.substr(first);
}

std::string padded(const std::string& body, int width) {
  const int n = static_cast<int>(body.size());
  if (n > width) return "%" + body;
  return std::string(static_cast<std::size_t>(width - n), ' ') + body;
}

std::string numericField(const Field& f, float value) {
  if (!std::isfinite(value)) return "%" + std::string(std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf"));
  bool negative = false;
  std::string digits = roundedDigits(value, f.decimals, negative);
  const std::string sign = negative ? "-" : "";
  if (!f.point) return padded(sign + digits, f.width);
  if (digits.size() < static_cast<std::size_t>(f.decimals) + 1)
    digits.insert(0, static_cast<std::size_t>(f.decimals) + 1 - digits.size(), '0');
  const std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(f.decimals));
  const std::string fraction = "." + digits.substr(whole.size());
  std::string body = sign + whole + fraction;
  // A lone leading zero gives way when the field has no room for it.
  if (whole == "0" && static_cast<int>(body.size()) > f.width) body = sign + fraction;
  return padded(body, f.width);
}

std::string characterField(const std::string& text) {
  if (text.empty()) return " ";
  return text.substr(0, characterLength(text, 0));
}

std::string fieldText(const Field& f, const FormatItem& item) {
  if (f.kind == FieldKind::character) {
    if (item.isText) return characterField(item.text);
    // A number in a character field gives the first character of its digits.
    std::string digits = numericField(Field{FieldKind::numeric, 0, 0, 1, 0, false}, item.number);
    if (digits.front() == '%') digits.erase(0, 1);
    return characterField(digits);
  }
  if (item.isText) return padded(item.text, f.width);  // a text in a numeric field stands as it is
  return numericField(f, item.number);
}

}  // namespace

std::string formatTemplate(std::string_view tmpl, std::span<const FormatItem> items) {
  std::string out;
  if (items.empty()) return out;
  std::size_t i = 0;
  bool anyField = false;
  std::size_t next = 0;
  while (next < items.size()) {
    Field f;
    if (i < tmpl.size() && fieldAt(tmpl, i, f)) {
      anyField = true;
      out += fieldText(f, items[next++]);
      i = f.end;
      // The literals after the field, up to the next field or the end of the template.
      Field g;
      while (i < tmpl.size() && !fieldAt(tmpl, i, g)) {
        const std::size_t n = characterLength(tmpl, i);
        out.append(tmpl.substr(i, n));
        i += n;
      }
      if (i >= tmpl.size()) i = 0;
      continue;
    }
    if (i >= tmpl.size()) {
      if (!anyField) break;  // a template without a field takes no items
      i = 0;
      continue;
    }
    const std::size_t n = characterLength(tmpl, i);
    out.append(tmpl.substr(i, n));
    i += n;
  }
  return out;
}

void writeFormatted(Console& console, std::string_view tmpl, std::initializer_list<FormatItem> items) {
  console.writeText(formatTemplate(tmpl, std::span<const FormatItem>(items.begin(), items.size())));
}

namespace {

// Full-width forms (Shift-JIS) of the half-width characters 0x20..0x7E.
constexpr std::uint16_t kFullWidthAscii[95] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166,  // blank ! " # $ % & '
    0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E,  // ( ) * + , - . /
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,  // 0..7
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148,  // 8 9 : ; < = > ?
    0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266,  // @ A..G
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,  // H..O
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276,  // P..W
    0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151,  // X Y Z [ yen ] ^ _
    0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,  // ` a..g
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F,  // h..o
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297,  // p..w
    0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8150,          // x y z { | } overline
};

// Full-width forms of the half-width katakana 0xA1..0xDF.
constexpr std::uint16_t kFullWidthKana[63] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342,  // 。「」、・ヲァィ
    0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362, 0x815B,  // ゥェォャュョッー
    0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E,  // アイウエオカキク
    0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E,  // ケコサシスセソタ
    0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C,  // チツテトナニヌネ
    0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E,  // ノハヒフヘホマミ
    0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A,  // ムメモヤユヨラリ
    0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,          // ルレロワン゛゜
};

void appendCode(std::string& out, std::uint16_t code) {
  out += static_cast<char>(code >> 8);
  out += static_cast<char>(code & 0xFF);
}

}  // namespace

std::string toFullWidth(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = characterLength(s, i);
    const auto b = static_cast<std::uint8_t>(s[i]);
    if (n == 1 && b >= 0x20 && b <= 0x7E)
      appendCode(out, kFullWidthAscii[b - 0x20]);
    else if (n == 1 && b >= 0xA1 && b <= 0xDF)
      appendCode(out, kFullWidthKana[b - 0xA1]);
    else
      out.append(s.substr(i, n));
    i += n;
  }
  return out;
}

std::string integerText(std::int16_t n) { return (n >= 0 ? " " : "") + std::to_string(n); }

std::string trimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ')
      ++i;
    else if (i + 1 < s.size() && static_cast<std::uint8_t>(s[i]) == 0x81 && static_cast<std::uint8_t>(s[i + 1]) == 0x40)
      i += 2;
    else
      break;
  }
  return std::string(s.substr(i));
}

Templates makeTemplates() {
  return Templates{shiftJisBytes("## : ## : ##"), shiftJisBytes("## h ## m ## s"), shiftJisBytes("  ### ﾟ ## ' ## \"")};
}

}  // namespace kov
