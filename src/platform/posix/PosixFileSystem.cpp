#include "platform/posix/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace kov {

namespace {
constexpr std::size_t kMaxFileBytes = 64u << 20;  // nothing the program reads comes near this

bool exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

// The entry of a folder whose name equals `name` without regard to case.
std::string findCaseless(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::string found;
  while (dirent* e = ::readdir(dir)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}
}  // namespace

std::string PosixFileSystem::resolve(const std::string& dosName) {
  std::string path = dosName;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty() || exists(path)) return path;
  // Walk the components, matching each one without regard to case.
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '/') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  std::string resolved = path[0] == '/' ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    if (p.empty()) continue;
    std::string next = resolved.empty() || resolved.back() == '/' ? resolved + p : resolved + "/" + p;
    if (!exists(next) && p != "." && p != "..") {
      const std::string match = findCaseless(resolved.empty() ? "." : resolved, p);
      if (match.empty()) return path;
      next = resolved.empty() || resolved.back() == '/' ? resolved + match : resolved + "/" + match;
    }
    resolved = next;
  }
  return resolved;
}

std::unique_ptr<TextFile> PosixFileSystem::open(const std::string& dosName) {
  const std::string path = resolve(dosName);
  if (path.empty()) return nullptr;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  std::string bytes;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      ::close(fd);
      return nullptr;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
    if (bytes.size() > kMaxFileBytes) break;
  }
  ::close(fd);
  return std::make_unique<TextFile>(std::move(bytes));
}

}  // namespace kov
