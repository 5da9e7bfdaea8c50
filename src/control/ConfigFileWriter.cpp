#include "control/ConfigFileWriter.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "control/ConfigFile.h"
#include "control/LongOptions.h"

namespace kov {

namespace {

std::string reason(const std::string& path, const char* what) {
  return path + ": " + what + " (" + std::strerror(errno) + ")";
}

// Makes the folder and those above it that are missing.
bool makeFolders(const std::string& folder) {
  for (std::size_t at = 1; at != std::string::npos;) {
    at = folder.find('/', at + 1);
    const std::string part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

std::string withConfigOptions(std::string_view text, const std::vector<ConfigOption>& options) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  for (const auto& [name, value] : options) {
    const std::string line = name + "=" + value;
    bool replaced = false;
    for (auto it = lines.rbegin(); it != lines.rend() && !replaced; ++it) {
      if (configOptionName(*it) != name) continue;
      const bool crlf = !it->empty() && it->back() == '\r';
      *it = line + (crlf ? "\r" : "");
      replaced = true;
    }
    if (!replaced) lines.push_back(line);
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

std::string writeConfigOptions(const std::string& path, const std::vector<ConfigOption>& options) {
  // A link stays a link: the file it names is the one rewritten.
  std::string target = path;
  struct stat st {};
  const bool exists = stat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return reason(path, "cannot be read");
  if (exists && !S_ISREG(st.st_mode)) return path + ": is not a file";
  if (exists) {
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) return reason(path, "cannot be followed");
    target = resolved;
  }
  std::string text;
  if (exists) {
    std::ifstream in(target, std::ios::binary);
    if (!in) return reason(target, "cannot be read");
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string updated = withConfigOptions(text, options);
  // What is written must read back: a value that the reader refuses is not stored.
  try {
    configArguments(updated, target);
  } catch (const LongOptionError& e) {
    return std::string("not written: ") + e.what();
  }
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
  if (!exists && slash != std::string::npos && !makeFolders(folder)) return reason(folder, "cannot be made");
  std::string scratch = target + ".XXXXXX";
  const int fd = mkstemp(scratch.data());
  if (fd < 0) return reason(folder, "no new file can be made in it");
  const mode_t mode = exists ? (st.st_mode & 07777) : 0644;
  bool good = fchmod(fd, mode) == 0;
  for (std::size_t done = 0; good && done < updated.size();) {
    const ssize_t n = write(fd, updated.data() + done, updated.size() - done);
    if (n < 0 && errno == EINTR) continue;
    good = n > 0;
    if (good) done += static_cast<std::size_t>(n);
  }
  good = good && fsync(fd) == 0;
  std::string why = good ? std::string() : reason(target, "cannot be written");
  if (close(fd) != 0 && why.empty()) why = reason(target, "cannot be written");
  if (why.empty() && rename(scratch.c_str(), target.c_str()) != 0) why = reason(target, "cannot be replaced");
  if (!why.empty()) {
    unlink(scratch.c_str());
    return why;
  }
  // The rename itself kept on the disc as well.
  if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return {};
}

}  // namespace kov
