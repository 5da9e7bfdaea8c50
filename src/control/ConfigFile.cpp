#include "control/ConfigFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

#include "sites/QuotedText.h"

namespace kov {

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Options that make a run of one answer: kept in the file, no command line could undo them.
constexpr std::string_view kOneShotOptions[] = {"once", "json", "table", "at", "help", "version"};

// The line as the long option it stands for: "name" or "name=value", blanks around
// either dropped, ~/ of a file's path made the home folder's.
std::string optionOfLine(std::string_view line, const std::string& home) {
  const std::size_t eq = line.find('=');
  const std::string name(trimmed(line.substr(0, eq)));
  if (eq == std::string_view::npos) return "--" + name;
  std::string value(trimmed(line.substr(eq + 1)));
  if (name == "file" && !home.empty() && value.rfind("~/", 0) == 0) value = home + value.substr(1);
  return "--" + name + "=" + value;
}

}  // namespace

std::string_view configOptionName(std::string_view line) {
  const std::string_view t = trimmed(line);
  if (t.empty() || t.front() == '#') return {};
  return trimmed(t.substr(0, t.find('=')));
}

std::string configFilePath(const Environment& env) {
  const std::string xdg = env.get("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is to be ignored, as the base-directory rules say.
  if (!xdg.empty() && xdg.front() == '/') return xdg + "/kov/kov.conf";
  const std::string home = env.get("HOME");
  return home.empty() ? std::string() : home + "/.config/kov/kov.conf";
}

std::vector<std::string> configArguments(std::string_view text, const std::string& path, const std::string& home) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // the mark some editors write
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
      throw LongOptionError(where + "write the option without its dashes ('" + quotedStart(line) + "')");
    if (line.front() == '=') throw LongOptionError(where + "a line must start with an option's name");
    std::string option = optionOfLine(line, home);
    const std::string_view name = std::string_view(option).substr(2, option.find('=') - 2);
    for (const std::string_view oneShot : kOneShotOptions)
      if (name == oneShot)
        throw LongOptionError(where + std::string(name) +
                              " makes a one-shot run and belongs on the command line, not in kov.conf");
    if (name == "no-config") throw LongOptionError(where + "no-config belongs on the command line");
    // The long-option layer itself judges the line, so that every option it knows can be
    // kept here.
    std::vector<std::string> one{option};
    try {
      takeLongOptions(one);
    } catch (const LongOptionError& e) {
      throw LongOptionError(where + e.what());
    }
    out.push_back(std::move(option));
  }
  return out;
}

std::vector<std::string> configFileArguments(const std::vector<std::string>& args, const Environment& env) {
  for (const std::string& a : args)
    if (a == "--no-config") return {};
  const std::string path = configFilePath(env);
  if (path.empty()) return {};
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    throw LongOptionError(path + ": cannot be read (" + std::strerror(errno) + ")");
  }
  if (!S_ISREG(st.st_mode)) throw LongOptionError(path + ": is not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LongOptionError(path + ": cannot be read (" + std::strerror(errno) + ")");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return configArguments(text, path, env.get("HOME"));
}

LongOptions takeOptionsWithConfigFile(std::vector<std::string>& args, const Environment& env) {
  return takeLongOptions(args, configFileArguments(args, env));
}

}  // namespace kov
