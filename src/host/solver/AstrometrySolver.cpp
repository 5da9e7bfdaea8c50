#include "host/solver/AstrometrySolver.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <fitsio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/solver/HotPixels.h"

extern char** environ;

namespace kov {

namespace {

namespace fs = std::filesystem;

std::string number(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// A scratch folder of its own, removed with everything in it when the solve is done.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& parent) {
    std::string base = parent;
    if (base.empty()) {
      const char* tmp = std::getenv("TMPDIR");
      base = tmp && *tmp ? tmp : "/tmp";
    }
    std::string pattern = base + "/kov-solve-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) path_ = buf.data();
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

bool writeFrameFits(const FrameImage& frame, const std::string& path) {
  fitsfile* file = nullptr;
  int status = 0;
  fits_create_file(&file, path.c_str(), &status);  // a new file in our own scratch folder
  long axes[2] = {frame.width, frame.height};
  fits_create_img(file, FLOAT_IMG, 2, axes, &status);
  fits_write_img(file, TFLOAT, 1, static_cast<LONGLONG>(frame.pixels.size()), const_cast<float*>(frame.pixels.data()),
                 &status);
  fits_close_file(file, &status);
  return status == 0;
}

// The sources of solve-field's star list (.axy) that look like stars in the frame; -1 when
// there is no list.
int starsFound(const std::string& axyPath, const FrameImage& frame) {
  std::vector<double> xs, ys;
  std::string why;
  if (!readStarList(axyPath, xs, ys, why)) return -1;
  if (frame.pixels.empty()) return 0;
  const SkyLevel sky = skyLevelOf(frame);
  int stars = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (!(xs[i] > -1e6 && xs[i] < 1e6 && ys[i] > -1e6 && ys[i] < 1e6)) continue;
    const long x = std::lround(xs[i]) - 1, y = std::lround(ys[i]) - 1;  // FITS to 0-based
    if (spreadsLikeAStar(frame, sky, x, y)) ++stars;
  }
  return stars;
}

// The rows of a FITS table (the solver's correspondences); -1 when there is none.
long tableRows(const std::string& path) {
  fitsfile* file = nullptr;
  int status = 0;
  if (fits_open_table(&file, path.c_str(), READONLY, &status) != 0) return -1;
  long rows = 0;
  fits_get_num_rows(file, &rows, &status);
  int closeStatus = 0;
  fits_close_file(file, &closeStatus);
  return status == 0 ? rows : -1;
}

std::string lastLines(const std::string& path, int count) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) lines.push_back(line);
  std::string out;
  for (std::size_t i = lines.size() > static_cast<std::size_t>(count) ? lines.size() - count : 0; i < lines.size(); ++i)
    out += (out.empty() ? "" : " / ") + lines[i];
  return out;
}

// The field's shorter side and its diagonal, arcminutes (0 without a scale).
struct FieldSize {
  double smallArcmin = 0, largeArcmin = 0;
};
FieldSize fieldOf(const FrameImage& frame, const SolveHints& hints) {
  return {std::min(frame.width, frame.height) * hints.scaleArcsecPerPixel / 60.0,
          std::hypot(frame.width, frame.height) * hints.scaleArcsecPerPixel / 60.0};
}

// How the child ended: its exit status, or why there is none; its CPU time with that of
// the helpers it waited for.
struct ChildEnd {
  int status = 0;
  double cpuSeconds = 0;
  std::string why;  // empty: it ended by itself
  bool timedOut = false;  // stopped at the wall-clock limit
};

class AstrometrySolver final : public PlateSolver {
 public:
  explicit AstrometrySolver(const AstrometrySettings& settings) : settings_(settings) {}

  // Returns once the solve under way has ended its child and removed its scratch folder.
  void interrupt() override {
    std::unique_lock lock(mutex_);
    interrupted_ = true;
    idle_.wait(lock, [this] { return !busy_; });
  }

  SolvedFrame solve(const FrameImage& frame, const SolveHints& hints) override {
    const auto start = std::chrono::steady_clock::now();
    SolvedFrame out;
    out.name = frame.name;
    out.unixSeconds = frame.unixSeconds;
    {
      std::lock_guard lock(mutex_);
      if (interrupted_) {
        out.reason = "stopped";
        return out;
      }
      busy_ = true;
    }
    solveInto(frame, hints, out);
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
    }
    idle_.notify_all();
    out.solveSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return out;
  }

 private:
  void solveInto(const FrameImage& frame, const SolveHints& hints, SolvedFrame& out) {
    const std::vector<IndexScale> indexes = installedIndexes(settings_.configFile);
    const FieldSize field = fieldOf(frame, hints);
    if (!solvable(frame, hints, indexes, field, out)) return;
    ScratchFolder scratch(settings_.scratchParent);
    if (scratch.path().empty()) {
      out.reason = std::string("cannot make a scratch folder for the solver: ") + std::strerror(errno);
      return;
    }
    const std::string dir = scratch.path();
    FrameImage cleaned = frame;
    out.hotPixels = removeHotPixels(cleaned);
    if (!writeFrameFits(cleaned, dir + "/frame.fits") || !writeIndexConfig(dir + "/index.cfg", indexes, field)) {
      out.reason = "cannot write the frame or the configuration for the solver in " + dir;
      return;
    }
    const ChildEnd end = run(arguments(dir, hints, settings_.tweakOrder, nullptr), dir + "/solve.log",
                             hints.cpuLimitSeconds + kWallMarginSeconds);
    if (!end.why.empty() && !end.timedOut) {
      out.reason = end.why;
      return;
    }
    out.starsFound = starsFound(dir + "/frame.axy", cleaned);
    if (end.timedOut) {
      out.reason = end.why + (out.starsFound < 0 ? "" : " (" + whatWasSeen(out) + "; check the scale)");
      return;
    }
    if (!readAnswer(dir, frame, out)) {
      out.reason = failureReason(end, hints, dir + "/solve.log", out);
      return;
    }
    refineOrder(dir, frame, hints, out);
  }

  // The frame's size and the index files for its field; false with the reason.
  static bool solvable(const FrameImage& frame, const SolveHints& hints, const std::vector<IndexScale>& indexes,
                       const FieldSize& field, SolvedFrame& out) {
    if (frame.width < 16 || frame.height < 16 ||
        frame.pixels.size() != static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height)) {
      out.reason = "the frame is empty or too small to solve";
      return false;
    }
    if (indexes.empty()) {
      out.reason = "no astrometry.net index files are installed (Debian package astrometry-data-tycho2-10-19)";
      return false;
    }
    if (hints.scaleArcsecPerPixel <= 0) return true;
    // An index serves fields from about its quads' size to ten times that.
    for (const IndexScale& i : indexes)
      if (i.highArcmin >= 0.1 * field.smallArcmin && i.lowArcmin <= field.largeArcmin) return true;
    char text[96];
    std::snprintf(text, sizeof text, "%.2f° x %.2f°", frame.width * hints.scaleArcsecPerPixel / 3600,
                  frame.height * hints.scaleArcsecPerPixel / 3600);
    out.reason = std::string("no index file for a field of ") + text +
                 " (the installed index files serve fields of about 1° to 30°)";
    return false;
  }

  // The finer index files that serve the field: their denser stars tie the solution's
  // distortion down all over the frame (the coarsest one that would solve it first
  // leaves a few arcseconds at the corners). Every index without a scale.
  static bool writeIndexConfig(const std::string& path, const std::vector<IndexScale>& indexes, const FieldSize& field) {
    std::ofstream cfg(path);
    int chosen = 0;
    for (const IndexScale& i : indexes)
      if (field.smallArcmin > 0 && i.highArcmin <= 0.6 * field.smallArcmin && i.highArcmin >= 0.1 * field.smallArcmin) {
        cfg << "index " << i.file << "\n";
        ++chosen;
      }
    if (chosen == 0)
      for (const IndexScale& i : indexes) cfg << "index " << i.file << "\n";
    cfg.close();
    return static_cast<bool>(cfg);
  }

  // solve-field's command line; `near` (a first solution) narrows the search to its scale.
  std::vector<std::string> arguments(const std::string& dir, const SolveHints& hints, int order, const Wcs* near) const {
    std::vector<std::string> args = {settings_.program, "--no-plots", "--overwrite", "--dir", dir, "--temp-dir", dir,
                                     "--cpulimit", number(std::max(1.0, hints.cpuLimitSeconds)),
                                     "--tweak-order", std::to_string(order), "--crpix-center",
                                     "--new-fits", "none", "--rdls", "none", "--match", "none", "--solved", "none",
                                     "--index-xyls", "none", "--corr", dir + "/frame.corr", "--no-remove-lines",
                                     "--uniformize", "0", "--config", dir + "/index.cfg"};
    const double scale = near ? std::sqrt(std::fabs(near->cd[0][0] * near->cd[1][1] - near->cd[0][1] * near->cd[1][0])) * 3600
                              : hints.scaleArcsecPerPixel;
    const double tolerance = near ? 0.02 : hints.scaleTolerance;
    if (scale > 0)
      args.insert(args.end(), {"--scale-units", "arcsecperpix", "--scale-low", number(scale * (1 - tolerance)),
                               "--scale-high", number(scale * (1 + tolerance))});
    if (hints.hasPosition) {
      args.insert(args.end(), {"--ra", number(hints.raDeg), "--dec", number(hints.decDeg), "--radius",
                               number(hints.radiusDeg)});
    }
    args.push_back(dir + "/frame.fits");
    return args;
  }

  // The solution and the stars it matched; false when the solver wrote none.
  static bool readAnswer(const std::string& dir, const FrameImage& frame, SolvedFrame& out) {
    const std::string wcsPath = dir + "/frame.wcs";
    if (!fs::exists(wcsPath)) return false;
    std::string why;
    Wcs wcs;
    if (!readWcsHeader(wcsPath, wcs, why)) {
      out.reason = "the solver's answer cannot be read: " + why;
      return true;
    }
    wcs.width = frame.width;
    wcs.height = frame.height;
    out.wcs = wcs;
    out.starsMatched = static_cast<int>(std::clamp(tableRows(dir + "/frame.corr"), -1L, 1000000L));
    out.solved = true;
    out.reason.clear();
    return true;
  }

  // A distortion of high order fitted to few stars bends the field's edges: with fewer
  // matched stars than its terms need, the frame is solved again at the order they carry,
  // at the first solution's scale.
  void refineOrder(const std::string& dir, const FrameImage& frame, const SolveHints& hints, SolvedFrame& out) {
    if (!out.solved || out.starsMatched < 0) return;
    const int order = sipOrderFor(out.starsMatched, settings_.tweakOrder);
    if (order >= settings_.tweakOrder) return;
    const Wcs first = out.wcs;
    std::error_code ec;
    fs::remove(dir + "/frame.wcs", ec);
    const ChildEnd end = run(arguments(dir, hints, order, &first), dir + "/solve.log", hints.cpuLimitSeconds + kWallMarginSeconds);
    SolvedFrame again = out;
    again.solved = false;
    if (end.why.empty() && readAnswer(dir, frame, again) && again.solved) out = again;
  }

  static std::string failureReason(const ChildEnd& end, const SolveHints& hints, const std::string& log,
                                   const SolvedFrame& out) {
    const std::string seen = out.starsFound < 0 ? "" : whatWasSeen(out);
    if (out.starsFound < 0)
      return end.status != 0 ? "the solver failed (status " + std::to_string(end.status) + "): " + lastLines(log, 2)
                             : "the solver ended without a solution and without a star list: " + lastLines(log, 2);
    if (out.starsFound < 10) return "too few stars (" + seen + "; clouds, too short an exposure, or out of focus?)";
    if (end.status != 0)
      return "the solver failed (status " + std::to_string(end.status) + ", " + seen + "): " + lastLines(log, 2);
    const std::string where = hints.hasPosition ? "check the scale, and that the camera looks near the hinted place"
                                                : "check the scale";
    std::ifstream logText(log);
    const std::string logged((std::istreambuf_iterator<char>(logText)), {});
    if (end.cpuSeconds >= 0.9 * std::max(1.0, hints.cpuLimitSeconds) ||
        logged.find("CPU time limit reached") != std::string::npos)
      return "no solution within the solver's CPU limit of " + number(std::max(1.0, hints.cpuLimitSeconds)) +
             " s (--solve-time; " + seen + "; " + where + ")";
    return std::string("no solution: the solver tried every index file ") +
           (hints.hasPosition ? "near the hinted place" : "over the whole sky") + " and found none (" + seen + "; " +
           where + ")";
  }

  static std::string whatWasSeen(const SolvedFrame& out) {
    return std::to_string(out.starsFound) + " stars found, " + std::to_string(std::max(out.hotPixels, 0)) +
           " hot pixels set aside";
  }

  // Starts the solver in a group of its own, so that the helpers it starts end with it; the
  // signals kov handles take their default action in the child. 0 or the error number.
  static int startChild(const std::vector<std::string>& args, const std::string& log, pid_t& pid) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attr, 0);
    const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return rc;
  }

  // Runs the solver with its output to `log`; a time limit on the wall clock as well.
  ChildEnd run(const std::vector<std::string>& args, const std::string& log, double limitSeconds) {
    ChildEnd end;
    pid_t pid = 0;
    if (const int rc = startChild(args, log, pid); rc != 0) {
      end.why = rc == ENOENT ? "astrometry.net's solve-field is not installed (Debian package astrometry.net)"
                             : std::string("cannot start solve-field: ") + std::strerror(rc);
      return end;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    int status = 0;
    rusage usage{};
    for (;;) {
      // Seen ended but not yet reaped: its group cannot be another's until it is.
      siginfo_t info{};
      const int seen = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
      if (seen == 0 && info.si_pid == pid) break;
      if (seen < 0 && errno != EINTR) {
        end.why = std::string("lost the solver: ") + std::strerror(errno);
        kill(-pid, SIGKILL);
        return end;
      }
      if (interrupted_ || std::chrono::steady_clock::now() > deadline) {
        endGroup(pid, status, usage);
        end.timedOut = !interrupted_;
        end.why = interrupted_ ? "stopped"
                               : "the solver took longer than its wall-clock limit of " + number(limitSeconds) +
                                     " s (--solve-time plus " + number(kWallMarginSeconds) + " s) and was stopped";
        return end;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Helpers it started and did not wait for go with its group.
    endGroup(pid, status, usage);
    end.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
                     usage.ru_stime.tv_usec * 1e-6;
    end.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return end;
  }

  // Ends the child's group and reaps the child; returns once the group's last member is
  // gone (a helper busy reading an index file takes a moment to die), two seconds at most.
  // The group's number stays reserved while any member lives, so it names no one else.
  static void endGroup(pid_t pid, int& status, rusage& usage) {
    kill(-pid, SIGKILL);
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (kill(-pid, 0) == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  static constexpr double kWallMarginSeconds = 15;
  AstrometrySettings settings_;
  std::atomic<bool> interrupted_{false};
  std::mutex mutex_;
  std::condition_variable idle_;
  bool busy_ = false;
};

}  // namespace

std::vector<IndexScale> installedIndexes(const std::string& configFile) {
  std::vector<IndexScale> out;
  std::ifstream in(configFile);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key, folder;
    if (!(words >> key >> folder) || key != "add_path") continue;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      const std::string path = entry.path().string();
      if (entry.path().extension() != ".fits") continue;
      fitsfile* file = nullptr;
      int status = 0;
      if (fits_open_file(&file, path.c_str(), READONLY, &status) != 0) continue;
      // The scale keywords stand in one of the first extensions, in radians.
      double low = 0, high = 0;
      for (int hdu = 1; hdu <= 4 && (low == 0 || high == 0); ++hdu) {
        int type = 0, s = 0;
        if (fits_movabs_hdu(file, hdu, &type, &s) != 0) break;
        s = 0;
        fits_read_key(file, TDOUBLE, "SCALE_L", &low, nullptr, &s);
        int s2 = 0;
        fits_read_key(file, TDOUBLE, "SCALE_U", &high, nullptr, &s2);
        if (s != 0 || s2 != 0) low = high = 0;
      }
      int closeStatus = 0;
      fits_close_file(file, &closeStatus);
      if (high > 0) {
        constexpr double kRadToArcmin = 180.0 / 3.14159265358979323846 * 60.0;
        out.push_back({path, low * kRadToArcmin, high * kRadToArcmin});
      }
    }
  }
  return out;
}

namespace {

// A header keyword's value as the card gives it (at most 70 characters), taken apart here:
// cfitsio's own readers convert into fixed buffers and integers that a long number
// overflows. False when the keyword is missing.
bool keywordText(fitsfile* file, const std::string& name, std::string& text) {
  char value[FLEN_VALUE] = "";
  int status = 0;
  if (fits_read_keyword(file, name.c_str(), value, nullptr, &status) != 0) return false;
  text = value;
  return true;
}

// A finite number (FITS writes D for the exponent too); false for anything else.
bool keywordNumber(fitsfile* file, const std::string& name, double& out) {
  std::string text;
  if (!keywordText(file, name, text)) return false;
  for (char& c : text)
    if (c == 'D' || c == 'd') c = 'E';
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(begin, &end);
  if (end == begin || errno == ERANGE || !std::isfinite(v)) return false;
  while (*end == ' ') ++end;
  if (*end != '\0') return false;
  out = v;
  return true;
}

// A whole number within [low, high].
bool keywordWhole(fitsfile* file, const std::string& name, long low, long high, long& out) {
  double v = 0;
  if (!keywordNumber(file, name, v) || v < static_cast<double>(low) || v > static_cast<double>(high) || v != std::floor(v))
    return false;
  out = static_cast<long>(v);
  return true;
}

// A quoted string's contents, without its trailing blanks.
std::string keywordString(fitsfile* file, const std::string& name) {
  std::string text;
  if (!keywordText(file, name, text) || text.size() < 2 || text.front() != '\'') return "";
  text = text.substr(1, text.rfind('\'') > 0 ? text.rfind('\'') - 1 : std::string::npos);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

bool readWcsHeader(const std::string& path, Wcs& wcs, std::string& why) {
  fitsfile* file = nullptr;
  int status = 0;
  if (fits_open_diskfile(&file, path.c_str(), READONLY, &status) != 0) {
    why = "cannot open " + path;
    return false;
  }
  Wcs read;
  const char* names[] = {"CRPIX1", "CRPIX2", "CRVAL1", "CRVAL2", "CD1_1", "CD1_2", "CD2_1", "CD2_2"};
  double* targets[] = {&read.crpix[0], &read.crpix[1], &read.crval[0], &read.crval[1],
                       &read.cd[0][0], &read.cd[0][1], &read.cd[1][0], &read.cd[1][1]};
  bool ok = keywordString(file, "CTYPE1").rfind("RA---TAN", 0) == 0;
  for (int i = 0; i < 8 && ok; ++i) ok = keywordNumber(file, names[i], *targets[i]);
  const double determinant = read.cd[0][0] * read.cd[1][1] - read.cd[0][1] * read.cd[1][0];
  if (!ok || determinant == 0 || std::fabs(read.crval[1]) > 90) {
    int closeStatus = 0;
    fits_close_file(file, &closeStatus);
    why = "no TAN solution in " + path;
    return false;
  }
  for (int axis = 0; axis < 2; ++axis) {
    const std::string prefix = axis == 0 ? "A" : "B";
    long order = 0;
    if (!keywordWhole(file, prefix + "_ORDER", 1, 1000, order)) continue;
    order = std::min<long>(order, kSipMaxOrder);
    auto& c = axis == 0 ? read.sipA : read.sipB;
    for (int p = 0; p <= order; ++p)
      for (int q = 0; p + q <= order; ++q) {
        double v = 0;
        c[p][q] = keywordNumber(file, prefix + "_" + std::to_string(p) + "_" + std::to_string(q), v) ? v : 0;
      }
    (axis == 0 ? read.sipOrderA : read.sipOrderB) = static_cast<int>(order);
  }
  long w = 0, h = 0;
  if (keywordWhole(file, "IMAGEW", 1, 1000000, w) && keywordWhole(file, "IMAGEH", 1, 1000000, h)) {
    read.width = static_cast<int>(w);
    read.height = static_cast<int>(h);
  }
  int closeStatus = 0;
  fits_close_file(file, &closeStatus);
  wcs = read;
  return true;
}

namespace {

// A FITS table has at most 999 columns (the FITS standard's bound on TFIELDS). The library
// sets aside room for every column a header declares before it reads any, so a card that
// declares more is refused before the file goes to it. Header cards are 80 bytes, each at a
// multiple of 80 from the file's start.
bool declaresTooManyColumns(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  constexpr std::size_t kCardBytes = 80;
  constexpr long kMostColumns = 999;
  char card[kCardBytes];
  while (in.read(card, kCardBytes)) {
    if (std::memcmp(card, "TFIELDS =", 9) != 0) continue;
    const char* first = card + 10;
    const char* last = card + 30;  // a fixed-format integer stands in bytes 11 to 30
    while (first < last && *first == ' ') ++first;
    long columns = 0;
    const auto read = std::from_chars(first, last, columns);
    if (read.ec != std::errc() || columns < 0 || columns > kMostColumns) return true;
  }
  return false;
}

}  // namespace

bool readStarList(const std::string& path, std::vector<double>& xs, std::vector<double>& ys, std::string& why) {
  xs.clear();
  ys.clear();
  if (declaresTooManyColumns(path)) {
    why = "the star list in " + path + " declares more than 999 columns";
    return false;
  }
  fitsfile* file = nullptr;
  int status = 0, hduType = 0;
  if (fits_open_diskfile(&file, path.c_str(), READONLY, &status) != 0 || fits_movabs_hdu(file, 2, &hduType, &status) != 0) {
    int closeStatus = 0;
    if (file) fits_close_file(file, &closeStatus);
    why = "no star list in " + path;
    return false;
  }
  long rows = 0;
  int xcol = 0, ycol = 0, type = 0;
  fits_get_hdu_type(file, &type, &status);
  fits_get_num_rows(file, &rows, &status);
  fits_get_colnum(file, CASEINSEN, const_cast<char*>("X"), &xcol, &status);
  fits_get_colnum(file, CASEINSEN, const_cast<char*>("Y"), &ycol, &status);
  // Two numbers a row at the least: more rows than the file's bytes could hold are a lie.
  std::error_code ec;
  const auto bytes = fs::file_size(path, ec);
  if (status == 0 && (type != BINARY_TBL || rows < 0 || ec || static_cast<unsigned long long>(rows) > bytes / 8))
    status = BAD_NAXES;
  if (status == 0 && rows > 0) {
    xs.resize(static_cast<std::size_t>(rows));
    ys.resize(xs.size());
    fits_read_col(file, TDOUBLE, xcol, 1, 1, rows, nullptr, xs.data(), nullptr, &status);
    fits_read_col(file, TDOUBLE, ycol, 1, 1, rows, nullptr, ys.data(), nullptr, &status);
  }
  int closeStatus = 0;
  fits_close_file(file, &closeStatus);
  if (status != 0) {
    xs.clear();
    ys.clear();
    why = "the star list in " + path + " cannot be read";
    return false;
  }
  return true;
}

int sipOrderFor(int matchedStars, int highest) {
  // Order n has (n + 1)(n + 2)/2 - 3 terms a side beyond the linear part; with that part's
  // six the solution has 2 terms + 6 numbers, and each star gives two equations. Ten
  // equations a number keep the fit's edges as good as its middle: 100 stars for order 3,
  // 60 for order 2. (Frames of 20 to 40 stars with hot pixels were off by 0.1' at order 3
  // and within 0.03' at order 2.)
  int order = std::max(highest, 1);
  while (order > 1) {
    const int terms = (order + 1) * (order + 2) / 2 - 3;
    if (2 * matchedStars >= 10 * (2 * terms + 6)) break;
    --order;
  }
  return order;
}

std::unique_ptr<PlateSolver> makeAstrometrySolver(const AstrometrySettings& settings) {
  return std::make_unique<AstrometrySolver>(settings);
}

}  // namespace kov
