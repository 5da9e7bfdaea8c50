#include "host/web/AddressNotice.h"

#include <algorithm>
#include <charconv>

#include "machine/ShiftJis.h"
#include "records/ProgramEnd.h"

namespace kov::web {
namespace {

constexpr int kReverseWhite = 7 + 8;  // reverse video (bit 3 of the colour number), white
// The last cell of a row stays blank: no line end.
constexpr std::size_t kRoom = kTextColumns - 1;

std::size_t cells(const std::string& utf8) { return sjisFromUtf8(utf8).size(); }

// The cells of a row written with the console's own text output.
void rowOf(const std::string& utf8, TextCell (&row)[kTextColumns]) {
  std::string sjis = sjisFromUtf8(utf8);
  sjis.resize(kRoom, ' ');
  Console scratch;
  scratch.setCursor(kTextRows, 1);
  scratch.setTextColour(kReverseWhite);
  scratch.writeText(sjis);
  for (int c = 0; c < kTextColumns; ++c) row[c] = scratch.readTextCell(kTextRows, c + 1);
}

// The notice's texts: one row where the whole address and the key fit, with the label
// where it fits too (an address of IPv4 with a token of 32 characters always does without
// it, so that a terminal of 24 rows, which shows row 25 over row 24, shows it whole); else
// two, the address broken before its token where the parts fit, else where wrappedAddress
// breaks it; what two rows cannot hold ends in "..." (the address screen has it whole).
std::vector<std::string> noticeLines(const std::string& label, const std::string& page) {
  const std::string head = " " + label + ": ", tail = "  (F2)";
  if (cells(head + page + tail) <= kRoom) return {head + page + tail};
  if (cells(" " + page + tail) <= kRoom) return {" " + page + tail};
  const std::size_t first = kRoom - cells(head), second = kRoom - 2 - tail.size();
  const std::size_t query = page.find('?');
  std::size_t cut = wrappedAddress(page, first).front().size();
  if (query != std::string::npos && query <= first && page.size() - query <= second) cut = query;
  std::string rest = page.substr(cut);
  if (rest.size() > second) rest = rest.substr(0, second - 3) + "...";
  return {head + page.substr(0, cut), "  " + rest + tail};
}

// The presses among key events.
template <typename Events>
std::vector<std::uint8_t> pressesOf(const Events& events, std::size_t from) {
  std::vector<std::uint8_t> presses;
  for (std::size_t i = from; i < events.size(); ++i)
    if ((events[i] & scan::release) == 0) presses.push_back(events[i]);
  return presses;
}

}  // namespace

AddressNotice::AddressNotice(AddressTexts texts, std::vector<std::string> pages, Clock::time_point start,
                             Clock::duration shownFor)
    : texts_(std::move(texts)), pages_(std::move(pages)), until_(start + shownFor) {
  if (pages_.empty()) return;
  const std::vector<std::string> lines = noticeLines(texts_.label, pages_.front());
  rows_.resize(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    rows_[i].row = kTextRows - static_cast<int>(lines.size() - 1 - i);
    rowOf(lines[i], rows_[i].cells);
  }
}

void AddressNotice::swapRows(Console& console) {
  for (Row& r : rows_) console.swapTextRow(r.row, r.cells);
}

void AddressNotice::openScreen(std::size_t page) {
  page_ = page;
  screen_ = addressScreen(pages_, page, texts_);
}

void AddressNotice::show(Console& console, Clock::time_point now, const std::function<void(Console&)>& show) {
  if (screen_) return showScreen(console, show);
  const std::size_t before = console.keyboard().pendingEvents.size();
  if (now >= until_) {
    show(console);
  } else {
    swapRows(console);
    try {
      show(console);
    } catch (...) {
      swapRows(console);
      throw;
    }
    swapRows(console);
  }
  programShown_ = {console.text().generation, console.graphics().generation};
  // The keys that came while it showed are the last ones queued (the program reads none
  // meanwhile), so a press of F2 counts once however long the program leaves it queued.
  const std::vector<std::uint8_t> presses = pressesOf(console.keyboard().pendingEvents, before);
  if (!pages_.empty() && std::find(presses.begin(), presses.end(), kAddressKey) != presses.end()) {
    until_ = now;
    openScreen(0);
  }
}

void AddressNotice::showScreen(Console& console, const std::function<void(Console&)>& show) {
  // A screen just made may count as many changes as the console shown before it.
  for (Generations g{screen_->text().generation, screen_->graphics().generation};
       g == programShown_ || g == screenShown_; g.text += 2) {
    TextCell same[kTextColumns];
    screen_->swapTextRow(1, same);
    screen_->swapTextRow(1, same);
  }
  show(*screen_);
  screenShown_ = {screen_->text().generation, screen_->graphics().generation};
  for (const std::uint8_t key : pressesOf(screen_->keyboard().pendingEvents, 0)) {
    if (key == kAddressKey && page_ + 1 < pages_.size()) {
      openScreen(page_ + 1);
      continue;
    }
    screen_.reset();
    break;
  }
  if (screen_ || Generations{console.text().generation, console.graphics().generation} != screenShown_) return;
  TextCell same[kTextColumns];
  console.swapTextRow(1, same);
  console.swapTextRow(1, same);
}

std::chrono::steady_clock::duration noticeTime(std::string_view setting) {
  if (setting.empty()) return AddressNotice::kShownFor;
  unsigned seconds = 0;
  const auto [end, error] = std::from_chars(setting.data(), setting.data() + setting.size(), seconds);
  if (error != std::errc() || end != setting.data() + setting.size() || seconds > 3600)
    throw FatalError("KOV_SERVE_NOTICE_SECONDS must be a whole number of seconds from 0 to 3600");
  return std::chrono::seconds(seconds);
}

}  // namespace kov::web
