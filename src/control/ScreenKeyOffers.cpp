#include "control/ScreenKeyOffers.h"

#include <string>

namespace kov {
namespace {

OfferedKey key(const char* name, const Catalogue& catalogue, std::string_view msgid) {
  return OfferedKey{name, std::string(catalogue.tr(msgid))};
}

OfferedKey night(const Catalogue& catalogue) { return key("f9", catalogue, "夜間表示"); }
OfferedKey end(const char* name, const Catalogue& catalogue) { return key(name, catalogue, "終了"); }

}  // namespace

ScreenKeys clockScreenKeys(const Catalogue& catalogue) {
  return {"clock", {night(catalogue), key("ctrl-p", catalogue, "画面を印刷"), end("esc", catalogue), end("q", catalogue)}};
}

// With a camera K measures the knobs, so the page offers it too.
ScreenKeys alignScreenKeys(const Catalogue& catalogue, bool knobs) {
  ScreenKeys keys{"align",
                  {key("return", catalogue, "位置を記録する"), key("r", catalogue, "やり直す"), night(catalogue),
                   end("esc", catalogue), end("q", catalogue)}};
  if (knobs) keys.keys.insert(keys.keys.begin() + 2, key("k", catalogue, "ねじ1回転を測る"));
  return keys;
}

ScreenKeys siteScreenKeys(const Catalogue& catalogue) {
  return {"sites",
          {key("up", catalogue, "上へ"), key("down", catalogue, "下へ"), key("return", catalogue, "この地点を選ぶ"),
           night(catalogue), end("esc", catalogue)}};
}

ScreenKeys gpsScreenKeys(const Catalogue& catalogue) { return {"gps", {night(catalogue), end("esc", catalogue)}}; }

void offerKeys(Platform& platform, const ScreenKeys& keys) {
  if (platform.keyOffers) platform.keyOffers->offer(keys);
}

}  // namespace kov
