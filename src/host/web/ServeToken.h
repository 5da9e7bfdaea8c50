#pragma once
// The access token of the browser view.
#include <cstddef>
#include <string>

namespace kov::web {

// A fixed token is long enough not to be guessed and short enough for any address.
constexpr std::size_t kMinTokenLength = 16, kMaxTokenLength = 256;

// `fixed` when it is given (16 to 256 characters that need no escaping in an address:
// letters, digits, '-', '_', '.', '~'; throws FatalError otherwise), else 128 random bits
// from the system's random source as 32 hexadecimal digits.
std::string serveToken(const std::string& fixed);

// Compares in a time that does not depend on where the strings differ.
bool sameToken(const std::string& a, const std::string& b);

}  // namespace kov::web
