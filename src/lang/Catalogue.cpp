#include "lang/Catalogue.h"

#include <algorithm>

namespace kov {

Catalogue Catalogue::of(Language language) {
  if (language == Language::english) return Catalogue(language, englishEntries());
  return Catalogue();
}

const Catalogue& japaneseCatalogue() {
  static const Catalogue japanese;
  return japanese;
}

std::string_view Catalogue::tr(std::string_view msgid) const {
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), msgid,
                                   [](const CatalogueEntry& e, std::string_view id) { return e.msgid < id; });
  if (it != entries_.end() && it->msgid == msgid) return it->text;
  return msgid;
}

}  // namespace kov
