#pragma once
// kov.conf: long options kept in a file, one a line without the leading "--" ("site=Paris",
// "precise"), '#' starting a comment line. They come before the command line's, so the
// command line wins; --no-config on the command line leaves the file unread.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Environment.h"

namespace kov {

// $XDG_CONFIG_HOME/kov/kov.conf, else $HOME/.config/kov/kov.conf; empty when neither is set.
std::string configFilePath(const Environment& env);
// The file's lines as long-option arguments ("--site=Paris"). Each line must be a long
// option that the command line would take: a LongOptionError names the file and the line.
std::vector<std::string> configArguments(std::string_view text, const std::string& path);
// The command line with the options of the configuration file before it (none with
// --no-config or without a file). A file that is there but cannot be read, or a bad line,
// is a LongOptionError.
std::vector<std::string> withConfigFile(const std::vector<std::string>& args, const Environment& env);

}  // namespace kov
