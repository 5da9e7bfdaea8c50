#pragma once
// kov.conf: long options kept in a file, one a line without the leading "--" ("site=Paris",
// "precise", "zone = Europe/London"), '#' starting a comment line. They come before the
// command line's, and a command-line option replaces the file's options that conflict
// with it; --no-config on the command line leaves the file unread.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Environment.h"
#include "control/LongOptions.h"

namespace kov {

// $XDG_CONFIG_HOME/kov/kov.conf, else $HOME/.config/kov/kov.conf; empty when neither is set.
std::string configFilePath(const Environment& env);
// The option's name that a line of the file gives, as the reader takes it ("site" for
// " site = Paris"); empty for a blank or comment line.
std::string_view configOptionName(std::string_view line);
// The file's lines as long-option arguments ("--site=Paris"): a byte-order mark at the
// start is passed over, blanks around the name and the value are dropped, and "~/" at
// the start of file= is `home`'s folder. Each line must be a long option that the
// command line would take and that does not make a one-shot run (once, json, table, at,
// help, version): a LongOptionError names the file and the line.
std::vector<std::string> configArguments(std::string_view text, const std::string& path,
                                         const std::string& home = {});
// The options of the configuration file (none with --no-config among `args` or without a
// file). A file that is there but cannot be read, or a bad line, is a LongOptionError.
std::vector<std::string> configFileArguments(const std::vector<std::string>& args, const Environment& env);
// The long options of the command line over those of the configuration file; the other
// arguments stay in `args`.
LongOptions takeOptionsWithConfigFile(std::vector<std::string>& args, const Environment& env);

}  // namespace kov
