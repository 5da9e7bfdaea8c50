#include "host/solver/AstrometrySolver.h"

#include <fcntl.h>
#include <fitsio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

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

// The sources of solve-field's star list (.axy) that look like stars in the frame: a hot
// pixel or a noise spike stands alone, a star's light spreads to its neighbours. -1 when
// there is no list.
int starsFound(const std::string& axyPath, const FrameImage& frame) {
  fitsfile* file = nullptr;
  int status = 0;
  if (fits_open_table(&file, axyPath.c_str(), READONLY, &status) != 0) return -1;
  long rows = 0;
  int xcol = 0, ycol = 0;
  fits_get_num_rows(file, &rows, &status);
  fits_get_colnum(file, CASEINSEN, const_cast<char*>("X"), &xcol, &status);
  fits_get_colnum(file, CASEINSEN, const_cast<char*>("Y"), &ycol, &status);
  std::vector<double> xs(static_cast<std::size_t>(std::max(rows, 0L))), ys(xs.size());
  if (rows > 0) {
    fits_read_col(file, TDOUBLE, xcol, 1, 1, rows, nullptr, xs.data(), nullptr, &status);
    fits_read_col(file, TDOUBLE, ycol, 1, 1, rows, nullptr, ys.data(), nullptr, &status);
  }
  int closeStatus = 0;
  fits_close_file(file, &closeStatus);
  if (status != 0) return -1;
  // The sky's level and noise from a sample of the frame: median and median deviation.
  std::vector<float> sample;
  for (std::size_t i = 0; i < frame.pixels.size(); i += 97) sample.push_back(frame.pixels[i]);
  if (sample.empty()) return 0;
  auto median = [](std::vector<float> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  const float level = median(sample);
  for (float& v : sample) v = std::fabs(v - level);
  const float noise = std::max(1.4826f * median(sample), 1e-6f);
  const auto at = [&](long x, long y) {
    x = std::clamp(x, 0L, static_cast<long>(frame.width) - 1);
    y = std::clamp(y, 0L, static_cast<long>(frame.height) - 1);
    return frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
  };
  int stars = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const long x = std::lround(xs[i]) - 1, y = std::lround(ys[i]) - 1;  // FITS to 0-based
    const int lit = (at(x - 1, y) > level + 3 * noise) + (at(x + 1, y) > level + 3 * noise) +
                    (at(x, y - 1) > level + 3 * noise) + (at(x, y + 1) > level + 3 * noise);
    if (lit >= 2) ++stars;
  }
  return stars;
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

class AstrometrySolver final : public PlateSolver {
 public:
  explicit AstrometrySolver(const AstrometrySettings& settings) : settings_(settings) {}

  void interrupt() override { interrupted_ = true; }

  SolvedFrame solve(const FrameImage& frame, const SolveHints& hints) override {
    const auto start = std::chrono::steady_clock::now();
    SolvedFrame out;
    out.name = frame.name;
    out.unixSeconds = frame.unixSeconds;
    solveInto(frame, hints, out);
    out.solveSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return out;
  }

 private:
  void solveInto(const FrameImage& frame, const SolveHints& hints, SolvedFrame& out) {
    if (frame.width < 16 || frame.height < 16 || frame.pixels.size() != static_cast<std::size_t>(frame.width) * frame.height) {
      out.reason = "the frame is empty or too small to solve";
      return;
    }
    const std::vector<IndexScale> indexes = installedIndexes(settings_.configFile);
    if (indexes.empty()) {
      out.reason = "no astrometry.net index files are installed (Debian package astrometry-data-tycho2-10-19)";
      return;
    }
    if (hints.scaleArcsecPerPixel > 0) {
      // An index serves fields from about its quads' size to ten times that.
      const double small = std::min(frame.width, frame.height) * hints.scaleArcsecPerPixel / 60.0;
      const double large = std::hypot(frame.width, frame.height) * hints.scaleArcsecPerPixel / 60.0;
      bool any = false;
      for (const IndexScale& i : indexes) any = any || (i.highArcmin >= 0.1 * small && i.lowArcmin <= large);
      if (!any) {
        char field[96];
        std::snprintf(field, sizeof field, "%.2f° x %.2f°", frame.width * hints.scaleArcsecPerPixel / 3600,
                      frame.height * hints.scaleArcsecPerPixel / 3600);
        out.reason = std::string("no index file for a field of ") + field +
                     " (the installed index files serve fields of about 1° to 30°)";
        return;
      }
    }
    ScratchFolder scratch(settings_.scratchParent);
    if (scratch.path().empty()) {
      out.reason = std::string("cannot make a scratch folder for the solver: ") + std::strerror(errno);
      return;
    }
    const std::string dir = scratch.path();
    if (!writeFrameFits(frame, dir + "/frame.fits")) {
      out.reason = "cannot write the frame for the solver";
      return;
    }
    // The finer index files that serve the field: their denser stars tie the solution's
    // distortion down all over the frame (the coarsest one that would solve it first
    // leaves a few arcseconds at the corners).
    const std::string config = dir + "/index.cfg";
    {
      std::ofstream cfg(config);
      const double small = std::min(frame.width, frame.height) * hints.scaleArcsecPerPixel / 60.0;
      int chosen = 0;
      for (const IndexScale& i : indexes)
        if (hints.scaleArcsecPerPixel > 0 && i.highArcmin <= 0.6 * small && i.highArcmin >= 0.1 * small) {
          cfg << "index " << i.file << "\n";
          ++chosen;
        }
      if (chosen == 0)
        for (const IndexScale& i : indexes) cfg << "index " << i.file << "\n";
      cfg.close();
      if (!cfg) {
        out.reason = "cannot write the solver's configuration";
        return;
      }
    }
    std::vector<std::string> args = {settings_.program, "--no-plots", "--overwrite", "--dir", dir, "--temp-dir", dir,
                                     "--cpulimit", number(std::max(1.0, hints.cpuLimitSeconds)),
                                     "--tweak-order", std::to_string(settings_.tweakOrder), "--crpix-center",
                                     "--new-fits", "none", "--rdls", "none", "--match", "none", "--solved", "none",
                                     "--index-xyls", "none", "--corr", "none", "--no-remove-lines", "--uniformize", "0",
                                     "--config", config};
    if (hints.scaleArcsecPerPixel > 0) {
      args.insert(args.end(), {"--scale-units", "arcsecperpix", "--scale-low",
                               number(hints.scaleArcsecPerPixel * (1 - hints.scaleTolerance)), "--scale-high",
                               number(hints.scaleArcsecPerPixel * (1 + hints.scaleTolerance))});
    }
    if (hints.hasPosition) {
      args.insert(args.end(), {"--ra", number(hints.raDeg), "--dec", number(hints.decDeg), "--radius",
                               number(hints.radiusDeg)});
    }
    args.push_back(dir + "/frame.fits");
    const std::string log = dir + "/solve.log";
    std::string why;
    const int status = run(args, log, hints.cpuLimitSeconds + 15, why);
    if (!why.empty()) {
      out.reason = why;
      return;
    }
    out.starsFound = starsFound(dir + "/frame.axy", frame);
    const std::string wcsPath = dir + "/frame.wcs";
    if (fs::exists(wcsPath)) {
      std::string wcsWhy;
      if (readWcsHeader(wcsPath, out.wcs, wcsWhy)) {
        out.wcs.width = frame.width;
        out.wcs.height = frame.height;
        out.solved = true;
        return;
      }
      out.reason = "the solver's answer cannot be read: " + wcsWhy;
      return;
    }
    if (out.starsFound >= 0 && out.starsFound < 10)
      out.reason = "too few stars (" + std::to_string(out.starsFound) +
                   " found; clouds, too short an exposure, or out of focus?)";
    else if (status != 0)
      out.reason = "the solver failed (status " + std::to_string(status) + "): " + lastLines(log, 2);
    else
      out.reason = "no solution within the time limit of " + number(hints.cpuLimitSeconds) + " s (" +
                   std::to_string(out.starsFound) +
                   " stars found; check the scale, and that the camera looks near the pole)";
  }

  // Runs the solver with its output to `log`; a time limit on the wall clock as well.
  int run(const std::vector<std::string>& args, const std::string& log, double limitSeconds, std::string& why) {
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
    // A group of its own, so that the helpers it starts end with it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
      why = rc == ENOENT ? "astrometry.net's solve-field is not installed (Debian package astrometry.net)"
                         : std::string("cannot start solve-field: ") + std::strerror(rc);
      return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    int status = 0;
    for (;;) {
      const pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid) break;
      if (done < 0 && errno != EINTR) {
        why = std::string("lost the solver: ") + std::strerror(errno);
        return -1;
      }
      if (interrupted_ || std::chrono::steady_clock::now() > deadline) {
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
        why = interrupted_ ? "stopped" : "the solver took longer than " + number(limitSeconds) + " s and was stopped";
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  }

  AstrometrySettings settings_;
  std::atomic<bool> interrupted_{false};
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

bool readWcsHeader(const std::string& path, Wcs& wcs, std::string& why) {
  fitsfile* file = nullptr;
  int status = 0;
  if (fits_open_file(&file, path.c_str(), READONLY, &status) != 0) {
    why = "cannot open " + path;
    return false;
  }
  char ctype[FLEN_VALUE] = "";
  fits_read_key(file, TSTRING, "CTYPE1", ctype, nullptr, &status);
  const char* names[] = {"CRPIX1", "CRPIX2", "CRVAL1", "CRVAL2", "CD1_1", "CD1_2", "CD2_1", "CD2_2"};
  double* targets[] = {&wcs.crpix[0], &wcs.crpix[1], &wcs.crval[0], &wcs.crval[1],
                       &wcs.cd[0][0], &wcs.cd[0][1], &wcs.cd[1][0], &wcs.cd[1][1]};
  for (int i = 0; i < 8; ++i) fits_read_key(file, TDOUBLE, names[i], targets[i], nullptr, &status);
  if (status != 0 || std::strncmp(ctype, "RA---TAN", 8) != 0) {
    fits_close_file(file, &status);
    why = "no TAN solution in " + path;
    return false;
  }
  wcs.sipOrderA = wcs.sipOrderB = 0;
  for (int axis = 0; axis < 2; ++axis) {
    const char* prefix = axis == 0 ? "A" : "B";
    int order = 0, s = 0;
    fits_read_key(file, TINT, (std::string(prefix) + "_ORDER").c_str(), &order, nullptr, &s);
    if (s != 0 || order <= 0) continue;
    order = std::min(order, kSipMaxOrder);
    auto& c = axis == 0 ? wcs.sipA : wcs.sipB;
    for (int p = 0; p <= order; ++p)
      for (int q = 0; p + q <= order; ++q) {
        int ks = 0;
        double v = 0;
        fits_read_key(file, TDOUBLE, (std::string(prefix) + "_" + std::to_string(p) + "_" + std::to_string(q)).c_str(),
                      &v, nullptr, &ks);
        c[p][q] = ks == 0 ? v : 0;
      }
    (axis == 0 ? wcs.sipOrderA : wcs.sipOrderB) = order;
  }
  long w = 0, h = 0;
  int s = 0;
  fits_read_key(file, TLONG, "IMAGEW", &w, nullptr, &s);
  fits_read_key(file, TLONG, "IMAGEH", &h, nullptr, &s);
  if (s == 0) {
    wcs.width = static_cast<int>(w);
    wcs.height = static_cast<int>(h);
  }
  int closeStatus = 0;
  fits_close_file(file, &closeStatus);
  return true;
}

std::unique_ptr<PlateSolver> makeAstrometrySolver(const AstrometrySettings& settings) {
  return std::make_unique<AstrometrySolver>(settings);
}

}  // namespace kov
