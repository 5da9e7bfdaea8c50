#include "host/terminal/Sixel.h"

namespace kov {

namespace {

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

int percent(std::uint8_t v) { return (v * 100 + 127) / 255; }

// A run of one sixel character, compressed with "!" where that is shorter.
void appendRun(std::string& out, char sixel, int count) {
  if (count >= 4) {
    out += '!';
    appendNumber(out, count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

}  // namespace

void appendSixel(std::string& out, const std::uint8_t* pixels, int width, int height,
                 const std::array<Rgb, 16>& colours) {
  if (width <= 0 || height <= 0) return;
  const auto w = static_cast<std::size_t>(width);
  std::uint16_t used = 0;
  for (std::size_t i = 0; i < w * static_cast<std::size_t>(height); ++i) used |= static_cast<std::uint16_t>(1u << (pixels[i] & 15));

  out += "\x1bP0;1;0q\"1;1;";
  appendNumber(out, width);
  out += ';';
  appendNumber(out, height);
  for (int c = 0; c < 16; ++c) {
    if (!(used & (1u << c))) continue;
    out += '#';
    appendNumber(out, c);
    out += ";2;";
    appendNumber(out, percent(colours[c].r));
    out += ';';
    appendNumber(out, percent(colours[c].g));
    out += ';';
    appendNumber(out, percent(colours[c].b));
  }

  // The six-pixel bits of each colour along one band.
  std::array<std::string, 16> bits;
  for (std::string& b : bits) b.assign(w, 0);
  for (int top = 0; top < height; top += 6) {
    std::uint16_t inBand = 0;
    for (int k = 0; k < 6 && top + k < height; ++k) {
      const std::uint8_t* row = pixels + static_cast<std::size_t>(top + k) * w;
      for (std::size_t x = 0; x < w; ++x) {
        const int c = row[x] & 15;
        bits[c][x] = static_cast<char>(bits[c][x] | (1 << k));
        inBand |= static_cast<std::uint16_t>(1u << c);
      }
    }
    if (top > 0) out += '-';
    bool first = true;
    for (int c = 0; c < 16; ++c) {
      if (!(inBand & (1u << c))) continue;
      if (!first) out += '$';
      first = false;
      out += '#';
      appendNumber(out, c);
      std::string& line = bits[c];
      std::size_t end = w;
      while (end > 0 && line[end - 1] == 0) --end;  // nothing to paint after the last pixel
      for (std::size_t x = 0; x < end;) {
        std::size_t run = x + 1;
        while (run < end && line[run] == line[x]) ++run;
        appendRun(out, static_cast<char>('?' + line[x]), static_cast<int>(run - x));
        x = run;
      }
      line.assign(w, 0);
    }
  }
  out += "\x1b\\";
}

}  // namespace kov
