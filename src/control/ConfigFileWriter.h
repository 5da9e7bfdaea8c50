#pragma once
// Keeping options in kov.conf from the program (the figures the knobs' calibration
// measured): the file rewritten whole, every other line and comment as it was, and put in
// place by a rename, so that it is either the old file or the new one, never half of each.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kov {

// name, value: the line "name=value".
using ConfigOption = std::pair<std::string, std::string>;

// The file's text with the options set: the last line that gives each one (not a comment)
// takes the new value in its place, an option without a line is added at the end.
std::string withConfigOptions(std::string_view text, const std::vector<ConfigOption>& options);

// Sets the options in the file at `path` (made, with its folder, where missing; a link is
// followed to the file it names). The new text is written beside the file, flushed to the
// disc and renamed over it, with the old file's permissions. Empty when done, else why not.
std::string writeConfigOptions(const std::string& path, const std::vector<ConfigOption>& options);

}  // namespace kov
