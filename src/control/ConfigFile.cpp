#include "control/ConfigFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "control/LongOptions.h"

namespace kov {

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string configFilePath(const Environment& env) {
  const std::string xdg = env.get("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is to be ignored, as the base-directory rules say.
  if (!xdg.empty() && xdg.front() == '/') return xdg + "/kov/kov.conf";
  const std::string home = env.get("HOME");
  return home.empty() ? std::string() : home + "/.config/kov/kov.conf";
}

std::vector<std::string> configArguments(std::string_view text, const std::string& path) {
  std::vector<std::string> out;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (line.empty() || line.front() == '#') continue;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (line.front() == '-')
      throw LongOptionError(where + "write the option without its dashes ('" + std::string(line.substr(0, 40)) + "')");
    if (line.find('=') == 0) throw LongOptionError(where + "a line must start with an option's name");
    std::vector<std::string> one{"--" + std::string(line)};
    // The long-option layer itself judges the line, so that every option it knows can be
    // kept here.
    try {
      takeLongOptions(one);
    } catch (const LongOptionError& e) {
      throw LongOptionError(where + e.what());
    }
    if (line == "no-config") throw LongOptionError(where + "no-config belongs on the command line");
    out.push_back("--" + std::string(line));
  }
  return out;
}

std::vector<std::string> withConfigFile(const std::vector<std::string>& args, const Environment& env) {
  for (const std::string& a : args)
    if (a == "--no-config") return args;
  const std::string path = configFilePath(env);
  if (path.empty()) return args;
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return args;
    throw LongOptionError(path + ": cannot be read (" + std::strerror(errno) + ")");
  }
  if (!S_ISREG(st.st_mode)) throw LongOptionError(path + ": is not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LongOptionError(path + ": cannot be read (" + std::strerror(errno) + ")");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> out = configArguments(text, path);
  out.insert(out.end(), args.begin(), args.end());
  return out;
}

}  // namespace kov
