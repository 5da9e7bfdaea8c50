#include "host/posix/PosixPrinter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace kov {

namespace {


std::string reasonOf(const std::string& path, int error) { return path + ": " + std::strerror(error); }

bool busy(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EBUSY; }

// Writes everything to a file; the errno of a failure, or 0.
int writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Moves a file to a name that must not exist yet; false with errno EEXIST when it does.
bool renameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  // File systems without renameat2: a hard link cannot replace either.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Creates a new temporary file "<stem>-XXXXXX.part"; its name goes to path. It is made
// with the mode any new file gets (0666 less the umask, applied by the kernel), without
// touching the process's umask, which other threads may rely on meanwhile.
int makeTemporary(const std::string& stem, std::string& path) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem + "-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    name += ".part";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      path = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// Writes a complete temporary file; the errno of a failure, or 0.
int writeTemporary(const std::string& stem, const std::string& bytes, std::string& path) {
  const int fd = makeTemporary(stem, path);
  if (fd < 0) return errno;
  int error = writeAll(fd, bytes.data(), bytes.size());
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

// --- a named sink -------------------------------------------------------------------

PathPrinter::PathPrinter(std::string path, std::chrono::milliseconds patience)
    : path_(std::move(path)), patience_(patience) {}

PathPrinter::~PathPrinter() { close(); }

void PathPrinter::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void PathPrinter::fail(const std::string& why) {
  close();
  buffer_.clear();
  inJob_ = pending_ = false;
  throw PrinterError(path_ + ": " + why);
}

void PathPrinter::fail(int error) { fail(std::string(std::strerror(error))); }

// Opens the sink without waiting; false while a device or FIFO is not ready for it.
bool PathPrinter::tryOpen() {
  struct stat st;
  const bool present = ::stat(path_.c_str(), &st) == 0;
  if (!present && path_.starts_with("/dev/")) fail(ENOENT);  // an unplugged printer, not a file to create
  // A file is only ever added to; a device or FIFO is never waited for inside open().
  const bool file = !present || S_ISREG(st.st_mode);
  const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | (file ? O_APPEND | O_CREAT : 0);
  for (;;) {
    fd_ = ::open(path_.c_str(), flags, 0666);
    if (fd_ >= 0) break;
    const int error = errno;
    if (error == EINTR) continue;
    // ENXIO: a FIFO that nobody reads yet.
    if (!busy(error) && error != ENXIO) fail(error);
    return false;
  }
  struct stat opened;
  regular_ = ::fstat(fd_, &opened) == 0 && S_ISREG(opened.st_mode);
  if (regular_) {
    // A file is written in one go at the end; blocking is what a disk does anyway.
    const int fl = ::fcntl(fd_, F_GETFL);
    if (fl >= 0) ::fcntl(fd_, F_SETFL, fl & ~O_NONBLOCK);
  }
  return true;
}

void PathPrinter::beginJob() {
  close();
  buffer_.clear();
  written_ = 0;
  lastJob_.clear();
  inJob_ = true;
  pending_ = false;
  deadline_ = std::chrono::steady_clock::now() + patience_;
  // A sink that cannot be there at all is reported before the page is printed.
  (void)tryOpen();
}

void PathPrinter::sendByte(std::uint8_t byte) {
  if (!inJob_) beginJob();
  buffer_.push_back(static_cast<char>(byte));
}

void PathPrinter::writeFile() {
  struct stat st;
  const off_t before = ::fstat(fd_, &st) == 0 ? st.st_size : -1;
  if (const int error = writeAll(fd_, buffer_.data(), buffer_.size())) {
    // Only what this job added goes again, and only while it is the end of the file.
    if (before >= 0 && ::fstat(fd_, &st) == 0 && st.st_size > before &&
        st.st_size <= before + static_cast<off_t>(buffer_.size()))
      (void)::ftruncate(fd_, before);
    fail(error);
  }
}

void PathPrinter::finish() {
  buffer_.clear();
  inJob_ = pending_ = false;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) throw PrinterError(reasonOf(path_, errno));
  if (regular_) lastJob_ = path_;
}

void PathPrinter::endJob() {
  if (!inJob_) return;
  pending_ = true;
  (void)moveOn();
}

bool PathPrinter::moveOn() {
  if (!pending_) return true;
  const bool late = std::chrono::steady_clock::now() >= deadline_;
  if (fd_ < 0 && !tryOpen()) {
    if (late) fail("not ready");
    return false;
  }
  if (regular_) {
    writeFile();
    finish();
    return true;
  }
  while (written_ < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + written_, buffer_.size() - written_);
    if (n > 0) {
      written_ += static_cast<std::size_t>(n);
      continue;
    }
    const int error = n == 0 ? EIO : errno;
    if (error == EINTR) continue;
    if (!busy(error)) fail(error);
    if (late) fail("not ready");
    return false;
  }
  finish();
  return true;
}

// --- one file per job ---------------------------------------------------------------

JobFilePrinter::JobFilePrinter(std::string directory, std::function<std::time_t()> now, PagePicture picture)
    : directory_(std::move(directory)), now_(std::move(now)), picture_(std::move(picture)) {}

JobFilePrinter::~JobFilePrinter() { discard(); }

void JobFilePrinter::discard() {
  if (!streamTemp_.empty()) ::unlink(streamTemp_.c_str());
  if (!pictureTemp_.empty()) ::unlink(pictureTemp_.c_str());
  streamTemp_.clear();
  pictureTemp_.clear();
  bytes_.clear();
  open_ = false;
}

void JobFilePrinter::beginJob() {
  discard();
  lastJob_.clear();
  const std::time_t t = now_();
  std::tm local{};
  localtime_r(&t, &local);
  char name[80];
  std::strftime(name, sizeof name, "kov-%Y%m%d-%H%M%S", &local);
  stamp_ = directory_ + "/" + name;
  // The temporary file is made now, so that a directory without room or permission is
  // found before the page is printed.
  const int fd = makeTemporary(stamp_, streamTemp_);
  if (fd < 0) throw PrinterError(reasonOf(directory_, errno));
  ::close(fd);
  open_ = true;
}

void JobFilePrinter::sendByte(std::uint8_t byte) {
  if (!open_) beginJob();
  bytes_.push_back(static_cast<char>(byte));
}

void JobFilePrinter::endJob() {
  if (!open_) return;
  std::string failedFile;
  int error = 0;
  {
    const int fd = ::open(streamTemp_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
      error = errno;
    } else {
      error = writeAll(fd, bytes_.data(), bytes_.size());
      if (::close(fd) != 0 && error == 0) error = errno;
    }
    // Named as the person will look for it; the temporary name is never seen.
    failedFile = stamp_ + ".prn";
  }
  if (error == 0 && picture_) {
    // A stream that prints nothing has no picture.
    if (const std::string png = picture_(bytes_); !png.empty()) {
      error = writeTemporary(stamp_, png, pictureTemp_);
      failedFile = stamp_ + ".png";
    }
  }
  if (error != 0) {
    discard();
    throw PrinterError(reasonOf(failedFile, error));
  }
  constexpr int kMaxSuffix = 9999;
  for (int n = 0;; ++n) {
    if (n > kMaxSuffix) {
      discard();
      throw PrinterError(reasonOf(stamp_ + ".prn", EEXIST));
    }
    const std::string stem = n == 0 ? stamp_ : stamp_ + "-" + std::to_string(n);
    if (exists(stem + ".prn") || exists(stem + ".png")) continue;
    if (!renameNoReplace(streamTemp_, stem + ".prn")) {
      if (errno == EEXIST) continue;
      const int e = errno;
      discard();
      throw PrinterError(reasonOf(stem + ".prn", e));
    }
    streamTemp_.clear();
    lastJob_ = stem + ".prn";
    // The picture only illustrates the stream: a name taken meanwhile costs the picture.
    if (!pictureTemp_.empty() && renameNoReplace(pictureTemp_, stem + ".png")) pictureTemp_.clear();
    break;
  }
  discard();
}

std::unique_ptr<Printer> makePrinter(const Environment& env, PagePicture picture) {
  const std::string path = env.get("KOV_PRINTER");
  if (!path.empty()) return std::make_unique<PathPrinter>(path);
  return std::make_unique<JobFilePrinter>(".", [] { return std::time(nullptr); }, std::move(picture));
}

}  // namespace kov
