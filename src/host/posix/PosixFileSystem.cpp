#include "host/posix/PosixFileSystem.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/ShiftJis.h"

namespace kov {

namespace {

bool exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

char foldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
  return true;
}

// As above, but the second byte of a Shift-JIS character must match exactly: it may
// look like an ASCII letter.
bool equalIgnoringCaseSjis(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (isLeadByte(static_cast<std::uint8_t>(a[i])) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (foldAscii(a[i]) != foldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

bool hasHighBytes(std::string_view s) {
  for (char c : s)
    if (static_cast<std::uint8_t>(c) >= 0x80) return true;
  return false;
}

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The entry of a folder that a DOS name component stands for; of several, the first in
// byte order, so that the choice never depends on the order of the folder.
std::optional<std::string> findEntry(const std::string& folder, const std::string& name) {
  const std::string utf8 = hasHighBytes(name) ? utf8FromSjis(name) : std::string();
  if (!utf8.empty() && exists(join(folder, utf8))) return utf8;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    const bool match = equalIgnoringCaseSjis(entry, name) || (!utf8.empty() && equalIgnoringAsciiCase(entry, utf8));
    if (match && (!found || entry < *found)) found = std::string(entry);
  }
  ::closedir(dir);
  return found;
}

std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> parts(1);
  for (char c : path) {
    if (c == '/')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

// Walks the components of a path, matching each one that does not exist as written.
std::optional<std::string> walk(const std::string& path) {
  std::string resolved = !path.empty() && path[0] == '/' ? "/" : "";
  for (const std::string& part : splitPath(path)) {
    if (part.empty()) continue;
    std::string next = join(resolved, part);
    if (part != "." && part != ".." && !exists(next)) {
      const std::optional<std::string> entry = findEntry(resolved, part);
      if (!entry) return std::nullopt;
      next = join(resolved, *entry);
    }
    resolved = std::move(next);
  }
  return resolved;
}

// "\" as the folder separator: every one of them, or only those that are not the second
// byte of a Shift-JIS character (such as that of 表, 0x95 0x5C).
std::string slashed(const std::string& dosName, bool sjisAware) {
  std::string path = dosName;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (sjisAware && isLeadByte(static_cast<std::uint8_t>(path[i])) && i + 1 < path.size())
      ++i;
    else if (path[i] == '\\')
      path[i] = '/';
  }
  return path;
}

}  // namespace

std::string PosixFileSystem::resolve(const std::string& dosName) {
  const std::string plain = slashed(dosName, false);
  if (plain.empty() || exists(plain)) return plain;
  if (auto found = walk(plain)) return *found;
  const std::string sjis = slashed(dosName, true);
  if (sjis != plain) {
    if (exists(sjis)) return sjis;
    if (auto found = walk(sjis)) return *found;
  }
  return plain;
}

namespace {

// An open file descriptor, read as it is read.
class DescriptorSource : public ByteSource {
 public:
  explicit DescriptorSource(int fd) : fd_(fd) {}
  ~DescriptorSource() override { ::close(fd_); }
  long read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n < 0 && errno == EINTR) continue;
      return static_cast<long>(n);
    }
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<TextFile> PosixFileSystem::open(const std::string& dosName) {
  const std::string path = resolve(dosName);
  lastFailure_ = {dosName, path.empty() ? dosName : path, ENOENT};
  if (path.empty()) return nullptr;
  // Non-blocking, so that a FIFO never holds the program up before it is turned away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    lastFailure_.error = errno;
    return nullptr;
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    lastFailure_.error = S_ISDIR(st.st_mode) ? EISDIR : 0;
    ::close(fd);
    return nullptr;
  }
  lastFailure_ = {};
  return std::make_unique<TextFile>(std::make_unique<DescriptorSource>(fd), static_cast<std::int64_t>(st.st_size));
}

bool PosixFileSystem::openFoundNothing(const std::string& dosName) const {
  return dosName != lastFailure_.dosName || lastFailure_.error == ENOENT || lastFailure_.error == ENOTDIR;
}

std::string PosixFileSystem::openFailure(const std::string& dosName) const {
  if (dosName != lastFailure_.dosName) return FileSystem::openFailure(dosName);
  const std::string why = lastFailure_.error == 0 ? "not a regular file" : std::strerror(lastFailure_.error);
  return lastFailure_.path + ": " + why;
}

}  // namespace kov
