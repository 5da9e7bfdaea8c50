#include "support/SyntheticSky.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <stdexcept>

#include <fitsio.h>
#include <unistd.h>

namespace kov::aligntest {

using align::Vector3;

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

double dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vector3 cross(const Vector3& a, const Vector3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vector3 normalised(Vector3 v) {
  const double n = std::sqrt(dot(v, v));
  for (double& c : v) c /= n;
  return v;
}
// v turned by angle about the unit vector k (Rodrigues).
Vector3 turned(const Vector3& v, const Vector3& k, double angleDeg) {
  const double c = std::cos(angleDeg * kDegToRad), s = std::sin(angleDeg * kDegToRad);
  const Vector3 kv = cross(k, v);
  const double kd = dot(k, v);
  return {v[0] * c + kv[0] * s + k[0] * kd * (1 - c), v[1] * c + kv[1] * s + k[1] * kd * (1 - c),
          v[2] * c + kv[2] * s + k[2] * kd * (1 - c)};
}

// The camera's boresight, right (+x) and up (+y) in the horizon frame.
struct Basis {
  Vector3 b, r, u;
};

Vector3 axisBeforeKnobs(const Mount& mount, double unixSeconds);

// The knobs' turn of the whole mount: the altitude knob about the east-west line, then the
// azimuth knob about the zenith (positive: up, and towards a larger azimuth).
Vector3 knobbed(const Mount& mount, const Vector3& v, bool southern) {
  const Vector3 east = {0, 1, 0};
  const Vector3 zenith = {0, 0, 1};
  // Raising a northern axis turns it about west-to-east the negative way; a southern one the other.
  const Vector3 lifted = turned(v, east, (southern ? 1 : -1) * mount.altitudeKnobArcmin / 60.0);
  return turned(lifted, zenith, mount.azimuthKnobArcmin / 60.0);
}

Basis cameraBasis(const Mount& mount, const Camera& camera, double unixSeconds, double raTurnDeg) {
  const Vector3 axis = axisBeforeKnobs(mount, unixSeconds);
  // First position: the boresight a little off the axis, rolled.
  const Vector3 zenith = {0, 0, 1};
  const Vector3 side = normalised(cross(zenith, axis));
  Vector3 b = turned(axis, side, camera.offAxisDeg);
  const Vector3 r0 = normalised(cross(zenith, b));  // horizontal, to the right
  const Vector3 r = turned(r0, b, camera.rollDeg);
  const Vector3 u = cross(b, r);
  const bool southern = mount.site.latitudeDeg < 0;
  return {knobbed(mount, turned(b, axis, raTurnDeg), southern), knobbed(mount, turned(r, axis, raTurnDeg), southern),
          knobbed(mount, turned(u, axis, raTurnDeg), southern)};
}

Vector3 axisBeforeKnobs(const Mount& mount, double unixSeconds) {
  const align::Horizon horizon(mount.site, unixSeconds, true);
  double poleAz = 0, poleAlt = 0;
  align::azAltOf(horizon.pole(), poleAz, poleAlt);
  const double alt = poleAlt + mount.altitudeErrorArcmin / 60.0;
  const double az = poleAz + mount.azimuthErrorArcmin / 60.0 / std::cos(poleAlt * kDegToRad);
  return align::fromAzAlt(az, alt);
}

double normalCdf(double x) { return 0.5 * std::erfc(-x / std::numbers::sqrt2); }

}  // namespace

std::vector<CatalogueStar> loadStars(bool southern) {
  const std::string path = std::string(KOV_SOURCE_DIR) + "/tests/align/data/stars-" + (southern ? "south" : "north") + ".txt";
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<CatalogueStar> stars;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    CatalogueStar star{};
    if (s >> star.raDeg >> star.decDeg >> star.mag) stars.push_back(star);
  }
  return stars;
}

std::vector<CatalogueStar> starsAround(double raDeg, double decDeg, double radiusDeg) {
  char pattern[] = "/tmp/kov-stars-XXXXXX";
  if (!mkdtemp(pattern)) return {};
  const std::string dir = pattern, out = dir + "/stars.fits";
  char command[512];
  std::snprintf(command, sizeof command,
                "query-starkd -r %.6f -d %.6f -R %.4f -T -o %s /usr/share/astrometry/index-tycho2-10.littleendian.fits "
                ">/dev/null 2>&1",
                raDeg, decDeg, radiusDeg, out.c_str());
  std::vector<CatalogueStar> stars;
  if (std::system(command) == 0) {
    fitsfile* file = nullptr;
    int status = 0;
    long rows = 0;
    int ra = 0, dec = 0, mag = 0;
    fits_open_table(&file, out.c_str(), READONLY, &status);
    fits_get_num_rows(file, &rows, &status);
    fits_get_colnum(file, CASEINSEN, const_cast<char*>("RA"), &ra, &status);
    fits_get_colnum(file, CASEINSEN, const_cast<char*>("DEC"), &dec, &status);
    fits_get_colnum(file, CASEINSEN, const_cast<char*>("MAG_VT"), &mag, &status);
    std::vector<double> r(static_cast<std::size_t>(std::max(rows, 0L))), d(r.size()), m(r.size());
    if (rows > 0) {
      fits_read_col(file, TDOUBLE, ra, 1, 1, rows, nullptr, r.data(), nullptr, &status);
      fits_read_col(file, TDOUBLE, dec, 1, 1, rows, nullptr, d.data(), nullptr, &status);
      fits_read_col(file, TDOUBLE, mag, 1, 1, rows, nullptr, m.data(), nullptr, &status);
    }
    int closeStatus = 0;
    if (file) fits_close_file(file, &closeStatus);
    if (status == 0)
      for (std::size_t i = 0; i < r.size(); ++i) stars.push_back({r[i], d[i], m[i]});
  }
  std::remove(out.c_str());
  rmdir(dir.c_str());
  return stars;
}

Vector3 boresight(const Mount& mount, const Camera& camera, double unixSeconds, double raTurnDeg) {
  return cameraBasis(mount, camera, unixSeconds, raTurnDeg).b;
}

FrameImage renderFrameAnywhere(const Mount& mount, const Camera& camera, double unixSeconds, double raTurnDeg,
                               std::uint32_t seed) {
  const align::Horizon horizon(mount.site, unixSeconds, true);
  double ra = 0, dec = 0;
  align::raDecOf(horizon.icrsOf(boresight(mount, camera, unixSeconds, raTurnDeg)), ra, dec);
  const double halfDiagonalDeg = std::hypot(camera.width, camera.height) / 2 * camera.scaleArcsecPerPixel / 3600;
  return renderFrame(starsAround(ra, dec, halfDiagonalDeg * 1.1 + 1), mount, camera, unixSeconds, raTurnDeg, seed);
}

Vector3 plantedAxis(const Mount& mount, double unixSeconds) {
  return knobbed(mount, axisBeforeKnobs(mount, unixSeconds), mount.site.latitudeDeg < 0);
}

std::vector<Vector3> renderedGrid(const Mount& mount, const Camera& camera, double unixSeconds, double raTurnDeg,
                                  int side) {
  const Basis basis = cameraBasis(mount, camera, unixSeconds, raTurnDeg);
  const double f = 206264.806247 / camera.scaleArcsecPerPixel;
  const double cx = (camera.width + 1) / 2.0, cy = (camera.height + 1) / 2.0;
  std::vector<Vector3> grid;
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      const double x = 1 + (camera.width - 1) * i / (side - 1.0), y = 1 + (camera.height - 1) * j / (side - 1.0);
      const double px = (camera.mirrored ? cx - x : x - cx) / f, py = (y - cy) / f;
      grid.push_back(normalised({basis.b[0] + px * basis.r[0] + py * basis.u[0], basis.b[1] + px * basis.r[1] + py * basis.u[1],
                                 basis.b[2] + px * basis.r[2] + py * basis.u[2]}));
    }
  return grid;
}

FrameImage renderFrame(const std::vector<CatalogueStar>& stars, const Mount& mount, const Camera& camera,
                       double unixSeconds, double raTurnDeg, std::uint32_t seed) {
  const align::Horizon horizon(mount.site, unixSeconds, true);
  const Basis basis = cameraBasis(mount, camera, unixSeconds, raTurnDeg);
  const double f = 206264.806247 / camera.scaleArcsecPerPixel;
  const double cx = (camera.width + 1) / 2.0, cy = (camera.height + 1) / 2.0;
  const int w = camera.width, h = camera.height;
  FrameImage frame;
  frame.width = w;
  frame.height = h;
  frame.unixSeconds = unixSeconds;
  frame.timeFromHeader = true;
  frame.pixels.assign(static_cast<std::size_t>(w) * h, 0.0f);
  std::vector<double> flux(frame.pixels.size(), 0.0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      flux[static_cast<std::size_t>(y) * w + x] = camera.background * (1 + camera.gradient * (x + 0.5 * y) / w);

  const double sigma = camera.seeingFwhmPixels / 2.3548;
  const double halfField = std::hypot(w, h) / 2 / f;
  for (const CatalogueStar& star : stars) {
    const Vector3 o = horizon.observedOf(align::unitVector(star.raDeg, star.decDeg));
    const double along = dot(o, basis.b);
    if (along <= 0 || std::sqrt(std::max(0.0, 1 - along * along)) / along > halfField * 1.05) continue;
    const double x0 = cx + (camera.mirrored ? -f : f) * dot(o, basis.r) / along, y0 = cy + f * dot(o, basis.u) / along;
    const double total = 1000.0 * std::pow(10.0, -0.4 * (star.mag - camera.zeroPointMag));
    const int reach = static_cast<int>(std::ceil(4 * sigma + 3 * std::log10(std::max(total, 10.0))));
    // Pixel (i, j), 0-based, covers FITS coordinates i + 0.5 .. i + 1.5.
    const int i0 = static_cast<int>(std::floor(x0 - 1)) - reach, i1 = static_cast<int>(std::floor(x0 - 1)) + reach;
    const int j0 = static_cast<int>(std::floor(y0 - 1)) - reach, j1 = static_cast<int>(std::floor(y0 - 1)) + reach;
    for (int j = std::max(j0, 0); j <= std::min(j1, h - 1); ++j) {
      const double fy = normalCdf((j + 1.5 - y0) / sigma) - normalCdf((j + 0.5 - y0) / sigma);
      if (fy <= 0) continue;
      for (int i = std::max(i0, 0); i <= std::min(i1, w - 1); ++i) {
        const double fx = normalCdf((i + 1.5 - x0) / sigma) - normalCdf((i + 0.5 - x0) / sigma);
        flux[static_cast<std::size_t>(j) * w + i] += total * fx * fy;
      }
    }
  }
  std::mt19937 rng(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  for (std::size_t k = 0; k < flux.size(); ++k) {
    const double v = flux[k] + std::sqrt(flux[k]) * normal(rng) + camera.readNoise * normal(rng);
    frame.pixels[k] = static_cast<float>(std::clamp(v, 0.0, 65535.0));
  }
  std::uniform_int_distribution<std::size_t> where(0, flux.size() - 1);
  for (int k = 0; k < camera.hotPixels; ++k) frame.pixels[where(rng)] = 65535.0f;
  return frame;
}

bool writeFits(const FrameImage& frame, const std::string& path, bool withDate) {
  fitsfile* file = nullptr;
  int status = 0;
  const std::string name = "!" + path;  // the tests' own scratch files only
  fits_create_file(&file, name.c_str(), &status);
  long axes[2] = {frame.width, frame.height};
  fits_create_img(file, USHORT_IMG, 2, axes, &status);
  if (withDate) {
    const double day = std::floor(frame.unixSeconds / 86400);
    const double s = frame.unixSeconds - day * 86400;
    int y = 0, m = 0, d = 0;
    // Days since 1970 to the civil date (proleptic Gregorian).
    long long z = static_cast<long long>(day) + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
    char date[40];
    std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:%06.3f", y, m, d, static_cast<int>(s / 3600),
                  static_cast<int>(std::fmod(s, 3600) / 60), std::fmod(s, 60));
    fits_update_key_str(file, "DATE-OBS", date, "UT of the exposure", &status);
  }
  std::vector<unsigned short> data(frame.pixels.size());
  for (std::size_t k = 0; k < data.size(); ++k) data[k] = static_cast<unsigned short>(std::lround(frame.pixels[k]));
  fits_write_img(file, TUSHORT, 1, static_cast<LONGLONG>(data.size()), data.data(), &status);
  fits_close_file(file, &status);
  return status == 0;
}

}  // namespace kov::aligntest
