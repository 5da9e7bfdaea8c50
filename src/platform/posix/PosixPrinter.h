#pragma once
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "platform/Environment.h"
#include "platform/Printer.h"

namespace kov {

// The printer sink named by KOV_PRINTER, or a new file per hardcopy without it.
std::unique_ptr<Printer> makePrinter(const Environment& env);

// A printer device (opened for writing as it is, waiting while it is busy) or a regular
// file, which each job replaces.
class PathPrinter : public Printer {
 public:
  explicit PathPrinter(std::string path);
  ~PathPrinter() override;
  void beginJob() override;
  void endJob() override;
  void sendByte(std::uint8_t byte) override;

 private:
  void flush();
  [[noreturn]] void fail(int error);
  std::string path_;
  std::string buffer_;
  int fd_ = -1;
  bool regular_ = false;
};

// Every job becomes kov-YYYYMMDD-HHMMSS.prn in a directory, with a picture of the printed
// page beside it (.png); a name that exists gets -1, -2, ... A job appears under its name
// only once it is complete.
class JobFilePrinter : public Printer {
 public:
  explicit JobFilePrinter(std::string directory, std::function<std::time_t()> now = [] { return std::time(nullptr); });
  ~JobFilePrinter() override;
  void beginJob() override;
  void endJob() override;
  void sendByte(std::uint8_t byte) override;
  // The stream file of the last complete job.
  const std::string& lastJobFile() const { return lastJob_; }

 private:
  void discard();
  std::string directory_;
  std::function<std::time_t()> now_;
  std::string stamp_;
  std::string bytes_;
  std::string streamTemp_, pictureTemp_;
  std::string lastJob_;
  bool open_ = false;
};

}  // namespace kov
