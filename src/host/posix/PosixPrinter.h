#pragma once
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "platform/Environment.h"
#include "platform/Printer.h"

namespace kov {

// The printer sink named by KOV_PRINTER, or a new file per hardcopy without it (with the
// page's picture beside it when `picture` is given).
std::unique_ptr<Printer> makePrinter(const Environment& env, PagePicture picture = {});

// A printer device or FIFO, or a regular file to which every job is appended. The whole
// job is handed over at its end: a file takes it at once; a device is opened and written
// without blocking, as far as it takes it, and the rest goes with later calls of moveOn
// until `patience` has run out since the job began, when the job is given up.
class PathPrinter : public Printer {
 public:
  static constexpr std::chrono::milliseconds kPatience{3000};
  explicit PathPrinter(std::string path, std::chrono::milliseconds patience = kPatience);
  ~PathPrinter() override;
  void beginJob() override;
  void endJob() override;
  void sendByte(std::uint8_t byte) override;
  bool moveOn() override;
  std::string lastJobFile() const override { return lastJob_; }

 private:
  bool tryOpen();
  void writeFile();
  void finish();
  void close();
  [[noreturn]] void fail(const std::string& why);
  [[noreturn]] void fail(int error);
  std::string path_;
  std::chrono::milliseconds patience_;
  std::chrono::steady_clock::time_point deadline_;
  std::string buffer_;
  std::size_t written_ = 0;  // bytes of the buffer the device has taken
  std::string lastJob_;
  int fd_ = -1;
  bool inJob_ = false, pending_ = false, regular_ = false;
};

// Every job becomes kov-YYYYMMDD-HHMMSS.prn in a directory, with the picture of the printed
// page beside it (.png) when `picture` is given; a name that exists gets -1, -2, ... A job
// appears under its name only once it is complete.
class JobFilePrinter : public Printer {
 public:
  explicit JobFilePrinter(std::string directory, std::function<std::time_t()> now = [] { return std::time(nullptr); },
                          PagePicture picture = {});
  ~JobFilePrinter() override;
  void beginJob() override;
  void endJob() override;
  void sendByte(std::uint8_t byte) override;
  // The stream file of the last complete job.
  std::string lastJobFile() const override { return lastJob_; }

 private:
  void discard();
  std::string directory_;
  std::function<std::time_t()> now_;
  PagePicture picture_;
  std::string stamp_;
  std::string bytes_;
  std::string streamTemp_, pictureTemp_;
  std::string lastJob_;
  bool open_ = false;
};

}  // namespace kov
