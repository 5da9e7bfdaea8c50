/*
 * Feeds option values to the parser and checks both of its results, the target it returns and the
 * error text it fills in, which stays empty for a good value.
 */
#include <gtest/gtest.h>

#include "control/ServeOption.h"

namespace kov {
namespace {

struct Good {
  const char* text;
  const char* address;
  int port;
};

TEST(ServeOption, APortAloneIsLoopbackAndAnAddressAloneTakesTheDefaultPort) {
  // A value of digits alone is a port. One with several colons and no brackets is a whole address,
  // so "::1" gets port 8025, while "[::1]:9000" carries its own.
  const Good cases[] = {
      {"8080", "127.0.0.1", 8080},        {"1", "127.0.0.1", 1},           {"65535", "127.0.0.1", 65535},
      {"0.0.0.0", "0.0.0.0", 8025},       {"192.168.1.5:80", "192.168.1.5", 80},
      {"localhost:9000", "localhost", 9000}, {"localhost", "localhost", 8025},
      {"::", "::", 8025},                 {"::1", "::1", 8025},            {"[::1]:9000", "::1", 9000},
      {"[::]", "::", 8025},
  };
  for (const Good& g : cases) {
    std::string error;
    const ServeTarget t = parseServeValue(g.text, error);
    EXPECT_EQ(error, "") << g.text;
    EXPECT_EQ(t.address, g.address) << g.text;
    EXPECT_EQ(t.port, g.port) << g.text;
  }
}

struct Bad {
  const char* text;
  const char* names;  // the part the message must name
};

TEST(ServeOption, TheMessageNamesThePartThatIsWrong) {
  // 0 and 65536 sit just outside the accepted 1 to 65535. A colon with nothing after it is refused
  // rather than given the default port.
  const Bad cases[] = {
      {":8080", "address"},           {"0", "port '0'"},            {"65536", "port '65536'"},
      {"127.0.0.1:", "port ''"},      {"127.0.0.1:99999", "port '99999'"}, {"127.0.0.1:80x", "port '80x'"},
      {"board:8025", "address 'board'"}, {"1.2.3:80", "address '1.2.3'"}, {"[::1", "'['"},
      {"[::1]8080", "after ']'"},     {"[zz]:80", "address 'zz'"},  {"", "address"},
  };
  for (const Bad& b : cases) {
    std::string error;
    parseServeValue(b.text, error);
    EXPECT_NE(error.find(b.names), std::string::npos) << b.text << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace kov
