#include "host/web/ServeToken.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include <sys/random.h>

#include "records/ProgramEnd.h"

namespace kov::web {

std::string serveToken(const std::string& fixed) {
  if (!fixed.empty()) {
    for (const char c : fixed) {
      const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.' || c == '~';
      if (!safe) throw FatalError("KOV_SERVE_TOKEN may hold only letters, digits and - _ . ~");
    }
    if (fixed.size() < kMinTokenLength || fixed.size() > kMaxTokenLength)
      throw FatalError("KOV_SERVE_TOKEN must be " + std::to_string(kMinTokenLength) + " to " +
                       std::to_string(kMaxTokenLength) + " characters long (it has " + std::to_string(fixed.size()) +
                       ")");
    return fixed;
  }
  std::uint8_t bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FatalError(std::string("no random access token: ") + std::strerror(errno));
    }
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (const std::uint8_t b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

bool sameToken(const std::string& a, const std::string& b) {
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace kov::web
