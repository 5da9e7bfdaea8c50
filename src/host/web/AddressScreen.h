#pragma once
// The browser view's own screen on the local front end: the page's address as a QR code in
// half-block cells at the left, and beside it the address in full, wrapped, with what the
// keys do there. It stands on a console of its own, so that no graphics show through it.
#include <memory>
#include <string>
#include <vector>

#include "lang/Catalogue.h"
#include "machine/Console.h"

namespace kov::web {

// The texts of the notice and the screen, in the language of the screens (UTF-8).
struct AddressTexts {
  std::string label = "browser view";
  std::string scan = "Scan with a camera";
  std::string open = "or open this page:";
  std::string next = "F2: next address";
  std::string back = "other keys: back";
};

// The texts in the catalogue's language.
AddressTexts addressTexts(const Catalogue& catalogue);

// `address` broken into lines of at most `width` characters, each break after a "/" or
// before a "?" where the line has one, else where the width ends.
std::vector<std::string> wrappedAddress(const std::string& address, std::size_t width);

// A console that shows the screen for the page `index` of `pages` (its graphics blank).
std::unique_ptr<Console> addressScreen(const std::vector<std::string>& pages, std::size_t index,
                                       const AddressTexts& texts);

}  // namespace kov::web
