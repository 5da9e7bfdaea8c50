#pragma once
// The texts of the screens in the language in force.
//
// Every text the program shows is written in the source as the original's Japanese (UTF-8),
// and that text is its key (its msgid): Japanese needs no catalogue, any other language
// is a translation kept in po/<language>.po and compiled into the program at build time.
// The catalogue is chosen once at start-up and handed down as `const Catalogue&` to
// whatever draws texts; drawing code asks it and never branches on the language.
//
// To add a text:
//   1. write it where it is drawn as  catalogue.tr("日本語の文")  (or, for a text kept in a
//      table or constant and looked up later, mark the literal with textId("…"));
//   2. run  scripts/po-update.sh  (xgettext + msgmerge): the new msgid appears in po/en.po;
//   3. write its msgstr, taking exactly the cells of the Japanese (a full-width character
//      takes two cells, a half-width one cell; pad with blanks; abbreviate as an instrument
//      would: "LST", "HA in finder");
//   4. build: msgfmt --check compiles it, and the lang tests check every entry's width and
//      that every msgid of the source has a translation.
#include <span>
#include <string_view>

#include "lang/Language.h"

namespace kov {

struct CatalogueEntry {
  std::string_view msgid;  // the Japanese text, UTF-8
  std::string_view text;   // its translation, UTF-8
};

class Catalogue {
 public:
  // Japanese: every text is its msgid.
  Catalogue() = default;
  // A translation; `entries` sorted by msgid (byte order).
  Catalogue(Language language, std::span<const CatalogueEntry> entries) : language_(language), entries_(entries) {}
  // The compiled catalogue of a language.
  static Catalogue of(Language language);

  Language language() const { return language_; }
  // The text of `msgid` in the language in force (UTF-8); a msgid the catalogue lacks
  // stays as it is.
  std::string_view tr(std::string_view msgid) const;
  std::span<const CatalogueEntry> entries() const { return entries_; }

 private:
  Language language_ = Language::japanese;
  std::span<const CatalogueEntry> entries_;
};

// The Japanese catalogue, for a default argument or member where no other is handed down.
const Catalogue& japaneseCatalogue();

// Marks a text that is kept aside (a constant, a table) and looked up with tr() where it is
// drawn, so that scripts/po-update.sh finds it.
constexpr const char* textId(const char* msgid) { return msgid; }

// The translations compiled from po/en.po at build time, sorted by msgid.
std::span<const CatalogueEntry> englishEntries();

}  // namespace kov
