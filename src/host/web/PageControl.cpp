#include "host/web/PageControl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "machine/Keyboard.h"

namespace kov::web {
namespace {

constexpr const char* kMountKeys[] = {"return", "r", "k", "back", "f9", "ctrl-p"};

const char* controlName(ServeControl control) {
  switch (control) {
    case ServeControl::none: return "none";
    case ServeControl::all: return "all";
    case ServeControl::keys: break;
  }
  return "keys";
}

// Whole minutes and seconds: "3 min 12 s", "45 s".
std::string span(std::int64_t ms, const Catalogue& catalogue) {
  const std::int64_t seconds = (std::llabs(ms) + 500) / 1000;
  std::string minutes(catalogue.tr(" 分 "));
  while (!minutes.empty() && minutes.back() == ' ') minutes.pop_back();
  std::string out;
  if (seconds >= 60) out = std::to_string(seconds / 60) + minutes;
  if (seconds < 60 || seconds % 60 != 0)
    out += (out.empty() ? "" : " ") + std::to_string(seconds % 60) + std::string(catalogue.tr("秒"));
  return out;
}

std::string trimmedText(std::string_view text) {
  std::string s(text);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

}  // namespace

bool isMountKey(const std::string& key) {
  return std::find(std::begin(kMountKeys), std::end(kMountKeys), key) != std::end(kMountKeys);
}

ScreenKeys allowedKeys(ServeControl control, const ScreenKeys& offer) {
  ScreenKeys allowed{offer.screen, {}};
  if (control == ServeControl::none) return allowed;
  for (const OfferedKey& k : offer.keys)
    if (control == ServeControl::all || isMountKey(k.key)) allowed.keys.push_back(k);
  return allowed;
}

bool keyAllowed(ServeControl control, const ScreenKeys& offer, const std::string& key) {
  const ScreenKeys allowed = allowedKeys(control, offer);
  return std::any_of(allowed.keys.begin(), allowed.keys.end(), [&](const OfferedKey& k) { return k.key == key; });
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string keysJson(ServeControl control, const ScreenKeys& offer) {
  const ScreenKeys allowed = allowedKeys(control, offer);
  std::string out = "{\"control\":\"" + std::string(controlName(control)) + "\",\"screen\":" + jsonString(offer.screen) +
                    ",\"keys\":[";
  for (std::size_t i = 0; i < allowed.keys.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"key\":" + jsonString(allowed.keys[i].key) + ",\"label\":" + jsonString(trimmedText(allowed.keys[i].label)) + "}";
  }
  return out + "]}";
}

ClockReport compareClocks(std::int64_t boardMs, std::int64_t phoneMs, std::int64_t rttMs, const Catalogue& catalogue) {
  ClockReport report;
  report.when = std::chrono::steady_clock::now();
  report.behindMs = boardMs - (phoneMs + std::max<std::int64_t>(rttMs, 0) / 2);
  if (std::llabs(report.behindMs) <= kClockTolerance.count()) return report;
  const bool behind = report.behindMs < 0;
  report.notice = trimmedText(catalogue.tr("この計算機（ボード）の時計は")) + " " + span(report.behindMs, catalogue) +
                  " " + trimmedText(behind ? catalogue.tr("遅れています（電話の時計と比べて）") : catalogue.tr("進んでいます（電話の時計と比べて）"));
  return report;
}

std::string clockJson(const ClockReport& report) {
  return "{\"behindMs\":" + std::to_string(report.behindMs) + ",\"notice\":" + jsonString(report.notice) + "}";
}

bool deliverPageKey(const std::string& key, Console& console) {
  struct Stroke {
    const char* name;
    std::uint8_t scan;
    int typed;
    std::uint8_t shift;
  };
  static constexpr Stroke kStrokes[] = {
      {"return", scan::ret, 0x0D, 0},      {"r", 0x13, 'r', 0},        {"k", 0x24, 'k', 0},
      {"ctrl-p", scan::p, -1, shiftKey::ctrl}, {"esc", scan::esc, 0x1B, 0}, {"q", scan::q, 'q', 0},
      {"up", scan::up, -1, 0},             {"down", scan::down, -1, 0},
  };
  if (key == "f9") return true;
  for (const Stroke& s : kStrokes) {
    if (key != s.name) continue;
    console.keyEvent(s.scan, true);
    console.keyEvent(s.scan, false);
    if (s.typed >= 0) console.typed(static_cast<std::uint8_t>(s.typed));
    console.trapKeyStruck(s.shift, s.scan);
    return true;
  }
  return false;
}

}  // namespace kov::web
