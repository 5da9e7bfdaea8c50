#pragma once
#include <string>

#include "platform/Files.h"

namespace kov {

// DOS names on a POSIX file system: "\" separates folders, and a name that does not
// exist as written is looked up without regard to case, one component at a time. A
// component with Shift-JIS characters also finds its UTF-8 spelling. Only regular files
// are opened; a directory, a FIFO or a device counts as a file that cannot be opened.
class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<TextFile> open(const std::string& dosName) override;
  std::string openFailure(const std::string& dosName) const override;
  bool openFoundNothing(const std::string& dosName) const override;
  std::string pathOf(const std::string& dosName) const override { return resolve(dosName); }
  // The POSIX path a DOS name resolves to (the name as written when nothing matches).
  static std::string resolve(const std::string& dosName);

 private:
  struct Failure {
    std::string dosName, path;
    int error = 0;  // 0: not a regular file
  };
  Failure lastFailure_;
};

}  // namespace kov
