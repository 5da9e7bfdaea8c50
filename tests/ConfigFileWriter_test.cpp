// kov.conf written by the program: every other line and comment kept, the option's last
// line given the new value, the file replaced whole (never left half-written or with a
// value the reader refuses), a link followed, the permissions kept.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "control/ConfigFileWriter.h"

namespace kov {
namespace {

namespace fs = std::filesystem;

TEST(ConfigFileWriter, KeepsEveryOtherLineAndSetsTheOptionWhereItWas) {
  const std::string text =
      "# my mount\n"
      "site=Paris\r\n"
      "altitude-knob=10\n"
      "  # altitude-knob=3 (an old note)\n"
      "precise\n"
      "altitude-knob=11\r\n"
      "azimuth-knobs=1\n";
  EXPECT_EQ(withConfigOptions(text, {{"altitude-knob", "-12.30"}, {"backlash", "1.50"}}),
            "# my mount\n"
            "site=Paris\r\n"
            "altitude-knob=10\n"
            "  # altitude-knob=3 (an old note)\n"
            "precise\n"
            "altitude-knob=-12.30\r\n"  // the last one, the one the reader keeps, in its place
            "azimuth-knobs=1\n"
            "backlash=1.50\n");
  // A file without a line end at its end, and an empty one.
  EXPECT_EQ(withConfigOptions("precise", {{"azimuth-knob", "7"}}), "precise\nazimuth-knob=7\n");
  EXPECT_EQ(withConfigOptions("", {{"azimuth-knob", "7"}}), "azimuth-knob=7\n");
  // A line written with blanks around its = is the same option, as the reader takes it.
  EXPECT_EQ(withConfigOptions("altitude-knob = 10\n", {{"altitude-knob", "-9"}}), "altitude-knob=-9\n");
}

class Scratch {
 public:
  Scratch() {
    char pattern[] = "/tmp/kov-conf-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~Scratch() { fs::remove_all(path_); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ConfigFileWriter, ReplacesTheFileWholeThroughALinkWithItsPermissions) {
  Scratch scratch;
  // Missing, with its folders: made.
  const std::string fresh = scratch.file("config/kov/kov.conf");
  EXPECT_EQ(writeConfigOptions(fresh, {{"altitude-knob", "8"}}), "");
  EXPECT_EQ(contents(fresh), "altitude-knob=8\n");

  // A link to the user's own file: the link stays, the file it names changes, mode kept.
  const std::string real = scratch.file("dotfiles-kov.conf");
  std::ofstream(real) << "# mine\nsite=2\n";
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  const std::string link = scratch.file("kov.conf");
  fs::create_symlink(real, link);
  EXPECT_EQ(writeConfigOptions(link, {{"azimuth-knob", "-6.5"}}), "");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(contents(real), "# mine\nsite=2\nazimuth-knob=-6.5\n");
  struct stat st {};
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A value the reader would refuse is not written; the file stays as it was.
  const std::string why = writeConfigOptions(link, {{"altitude-knob", "0"}});
  EXPECT_NE(why.find("not written"), std::string::npos) << why;
  EXPECT_EQ(contents(real), "# mine\nsite=2\nazimuth-knob=-6.5\n");

  // Nothing left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(scratch.file(""))) ++files;
  EXPECT_EQ(files, 3);  // config/, the file, the link

  // A folder where the file should be: refused with the reason.
  fs::create_directory(scratch.file("folder.conf"));
  EXPECT_NE(writeConfigOptions(scratch.file("folder.conf"), {{"backlash", "1"}}).find("is not a file"),
            std::string::npos);
}

}  // namespace
}  // namespace kov
