#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "records/ProgramEnd.h"
#include "sites/RefractionTable.h"
#include "host/posix/PosixFileSystem.h"
#include "support/ScriptedPlatform.h"

namespace kov {
namespace {

const char kSixRecords[] = "0,33.8\r\n10,5.3\r\n20,2.6\r\n30,1.7\r\n40,1.2\r\n90,0.0\r\n";

float lookUp(const std::string& table, float latitude, const std::string& prefix = "") {
  test::InMemoryFiles files;
  files.add(prefix + "taikisa.dat", table);
  return readPoleRefraction(latitude, files, {prefix});
}

std::string failureOf(const std::string& table, float latitude) {
  try {
    lookUp(table, latitude);
  } catch (const FatalError& e) {
    return e.what();
  }
  return "(no failure)";
}

struct LookUpCase {
  const char* what;
  std::string table;
  float latitude, expected;
};

TEST(RefractionTable, TheValueOfTheHighestKeyNotAboveTheLatitude) {
  const LookUpCase cases[] = {
      {"between keys", kSixRecords, 35.68f, 1.7f},
      {"on a key", kSixRecords, 40.0f, 1.2f},
      {"on the last key: the key before it", kSixRecords, 90.0f, 1.2f},
      {"just below the last key", kSixRecords, 89.9f, 1.2f},
      {"on the first key 0", kSixRecords, 0.0f, 33.8f},
      {"above the last key", "0,33.8\r\n10,5.3\r\n20,2.6\r\n", 25.0f, 0.0f},
      {"below the first key", "10,5.3\r\n20,2.6\r\n30,1.7\r\n", 5.0f, 0.0f},
      {"empty file", "", 35.0f, 0.0f},
      {"items on lines of their own", "0\r\n33.8\r\n30\r\n1.7\r\n40\r\n1.2\r\n", 35.0f, 1.7f},
      {"LF line ends, blanks, no final line end", " 0 , 33.8\n30, 1.7\n40,1.2", 35.0f, 1.7f},
      {"Ctrl-Z ends the file", "0,33.8\r\n30,1.7\r\n40,1.2\r\n\x1A\r\n", 35.0f, 1.7f},
      {"keys round to nearest, ties to even (10.5 -> 10)", "10.5,7.0\r\n20,3.0\r\n", 10.0f, 7.0f},
      {"keys round to nearest (9.6 -> 10)", "9.6,7.0\r\n20,3.0\r\n", 10.0f, 7.0f},
      // Just above a single-precision midpoint: going through double would give 1.
      {"values round once to single precision", "0,1.00000005960464477550\r\n90,0\r\n", 35.0f,
       1.00000011920928955078125f},
  };
  for (const auto& c : cases) EXPECT_EQ(lookUp(c.table, c.latitude), c.expected) << c.what;
}

TEST(RefractionTable, TheFirstFolderThatHasTheTableIsUsed) {
  test::InMemoryFiles files;
  files.add("C:\\KOV\\taikisa.dat", kSixRecords);
  files.add("/usr/share/kov/data/taikisa.dat", "0,99\r\n90,0\r\n");
  EXPECT_EQ(readPoleRefraction(35.68f, files, {"C:\\KOV\\", "/usr/share/kov/data/"}), 1.7f);
  EXPECT_EQ(files.opened, std::vector<std::string>{"C:\\KOV\\taikisa.dat"});
  // Not in $KOV: the installed data folder's.
  EXPECT_EQ(readPoleRefraction(35.68f, files, {"D:\\", "/usr/share/kov/data/"}), 99.0f);
}

TEST(RefractionTable, AMissingTableNamesEveryPlaceItWasLookedFor) {
  test::InMemoryFiles files;
  try {
    readPoleRefraction(35.0f, files, {"data\\", "/usr/share/kov/data/"});
    FAIL() << "no failure";
  } catch (const FatalError& e) {
    EXPECT_STREQ(e.what(),
                 "refraction table taikisa.dat not found (looked for data/taikisa.dat, "
                 "/usr/share/kov/data/taikisa.dat)");
  }
}

TEST(RefractionTable, FoldersAreKovOrTheCurrentFolderThenTheInstalledOne) {
  test::MapEnvironment env;
  const std::vector<std::string> unset = refractionTableFolders(env);
  ASSERT_GE(unset.size(), 2u);
  EXPECT_EQ(unset[0], "");
  EXPECT_EQ(unset[1], KOV_INSTALLED_DATA_DIR "/");
  EXPECT_EQ(unset.back(), "/usr/share/kov/data/");
  env.values["KOV"] = "/home/me/kov";
  const std::vector<std::string> set = refractionTableFolders(env);
  EXPECT_EQ(set[0], "/home/me/kov\\");
  EXPECT_EQ(std::vector<std::string>(set.begin() + 1, set.end()),
            std::vector<std::string>(unset.begin() + 1, unset.end()));
}

// A table that is there but cannot be used is named with what is wrong, and the search
// goes no further.
TEST(RefractionTable, ATableThatCannotBeUsedSaysWhy) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(testing::TempDir()) / ("kov-refraction-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  PosixFileSystem files;
  const std::string fallback = dir.string() + "/installed/";
  fs::create_directories(fallback);
  {
    std::ofstream(fallback + "taikisa.dat") << kSixRecords;
  }
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* why;
  } cases[] = {
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "Is a directory"},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
      {"/dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
      {"a 65 MB table",
       [](const fs::path& p) {
         std::ofstream(p) << kSixRecords;
         fs::resize_file(p, 65u << 20);
       },
       "too large"},
      {"no read permission",
       [](const fs::path& p) {
         std::ofstream(p) << kSixRecords;
         fs::permissions(p, fs::perms::none);
       },
       "Permission denied"},
  };
  for (const Case& c : cases) {
    const fs::path folder = dir / "kov";
    fs::remove_all(folder);
    fs::create_directories(folder);
    c.make(folder / "taikisa.dat");
    if (std::string(c.what) == "no read permission" && ::access((folder / "taikisa.dat").c_str(), R_OK) == 0)
      continue;  // run as root: every file is readable
    const std::string name = folder.string() + "/taikisa.dat";
    try {
      readPoleRefraction(35.0f, files, {folder.string() + "/", fallback});
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const FatalError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("refraction table " + name + ": " + c.why, 0), 0u)
          << c.what << ": " << e.what();
    }
  }
  fs::remove_all(dir);
}

struct BrokenCase {
  const char* what;
  std::string table;
  const char* message;
};

TEST(RefractionTable, BrokenTablesEndTheProgramWithTheLine) {
  const BrokenCase cases[] = {
      {"odd number of items", "0,33.8\r\n10\r\n",
       "refraction table taikisa.dat, line 2: record cut short (an altitude without its refraction)"},
      {"empty line after the last record", "0,33.8\r\n10,5.3\r\n\r\n",
       "refraction table taikisa.dat, line 3: record cut short (an altitude without its refraction)"},
      {"key above the 16-bit range", "0,33.8\r\n32767.4,1\r\n32768,0.5\r\n",
       "refraction table taikisa.dat, line 3: altitude 32768 out of range (-32768 to 32767)"},
      {"key below the 16-bit range", "-32769,1\r\n",
       "refraction table taikisa.dat, line 1: altitude -32769 out of range (-32768 to 32767)"},
      {"key far out of range", "1e999,1\r\n",
       "refraction table taikisa.dat, line 1: altitude 1e999 out of range (-32768 to 32767)"},
  };
  for (const auto& c : cases) EXPECT_EQ(failureOf(c.table, 35.0f), c.message) << c.what;
}

TEST(RefractionTable, TheShippedTable) {
  std::ifstream in(std::string(KOV_SOURCE_DIR) + "/data/taikisa.dat", std::ios::binary);
  ASSERT_TRUE(in) << "data/taikisa.dat";
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string table = bytes.str();

  // One record a line for every whole degree, CR LF, Bennett's refraction in arcminutes.
  std::istringstream lines(table);
  std::string line;
  int altitude = 0;
  while (std::getline(lines, line)) {
    ASSERT_FALSE(line.empty()) << "empty line after altitude " << altitude - 1;
    ASSERT_EQ(line.back(), '\r') << line;
    const std::string expectedKey = std::to_string(altitude) + ",";
    ASSERT_EQ(line.compare(0, expectedKey.size(), expectedKey), 0) << line;
    const double value = std::stod(line.substr(expectedKey.size()));
    const double h = altitude;
    const double bennett = std::max(0.0, 1.0 / std::tan((h + 7.31 / (h + 4.4)) * std::acos(-1.0) / 180.0));
    EXPECT_NEAR(value, bennett, 0.005) << line;
    ++altitude;
  }
  EXPECT_EQ(altitude, 91);

  EXPECT_FLOAT_EQ(lookUp(table, 35.68f), 1.42f);
  EXPECT_FLOAT_EQ(lookUp(table, 0.0f), 34.48f);
  EXPECT_FLOAT_EQ(lookUp(table, 90.0f), 0.02f);
}

}  // namespace
}  // namespace kov
