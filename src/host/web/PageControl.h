#pragma once
// What a page may ask of the program, decided apart from the server: which keys it may
// send now, the list of keys it is shown, and what the board's clock is against its phone's.
#include <chrono>
#include <cstdint>
#include <string>

#include "lang/Catalogue.h"
#include "machine/Console.h"
#include "platform/ScreenKeys.h"
#include "host/web/WebView.h"

namespace kov::web {

// The keys a page may send with --serve-control=keys: none of them ends the program.
bool isMountKey(const std::string& key);

// The keys of `offer` that a page may send under `control`.
ScreenKeys allowedKeys(ServeControl control, const ScreenKeys& offer);
bool keyAllowed(ServeControl control, const ScreenKeys& offer, const std::string& key);

// The answer to GET /keys and the data of the stream's `keys` event:
// {"control":"keys","screen":"align","keys":[{"key":"return","label":"Take position"}]}
std::string keysJson(ServeControl control, const ScreenKeys& offer);

// A JSON string literal of UTF-8 text.
std::string jsonString(const std::string& text);

// The board's clock against a phone's: `phoneMs` read by the phone when it sent its
// report, `rttMs` the round trip the page measured, so that the phone's clock now is
// phoneMs + rttMs / 2. Beyond kClockTolerance the notice says by how much, in the language
// of `catalogue` ("this computer's clock is 3 min 12 s behind your phone's").
ClockReport compareClocks(std::int64_t boardMs, std::int64_t phoneMs, std::int64_t rttMs, const Catalogue& catalogue);
std::string clockJson(const ClockReport& report);

// The console's events for a key a page sent: false for a name it does not know. F9 is
// the front ends' own key (night colours) and sends nothing to the console.
bool deliverPageKey(const std::string& key, Console& console);

}  // namespace kov::web
