#pragma once
#include <string>

#include "platform/Files.h"

namespace kov {

// DOS names on a POSIX file system: "\" separates folders, and a name that does not
// exist as written is looked up without regard to case, one component at a time.
class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<TextFile> open(const std::string& dosName) override;
  // The POSIX path a DOS name resolves to (the name as written when nothing matches).
  static std::string resolve(const std::string& dosName);
};

}  // namespace kov
