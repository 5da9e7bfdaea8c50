// An INDI camera driver for the tests (run by indiserver): each exposure is a frame of the
// synthetic sky at the telescope's pointing, on a mount whose polar axis is off the pole by
// a planted error. The telescope is watched (snooped) as INDI cameras do; its reported right
// ascension and declination are of its own axes, so the camera sits (90° - |Dec|) + 0.6° off
// the RA axis (the bracket's own small offset) and is turned about it by the change in the
// telescope's hour angle since the first exposure.
//
// Set up from the environment that indiserver hands on:
//   KOV_SKY_SITE=LON,LAT,ELEV   the site (default: kov's built-in site)
//   KOV_SKY_ERROR=ALT,AZ        the planted error, arcminutes as kov reports it (default 0,0)
//   KOV_SKY_SCALE=ARCSEC        the camera's scale (default 20)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <indiccd.h>
#include <sys/time.h>

#include "support/SyntheticSky.h"

namespace {

using kov::aligntest::Camera;
using kov::aligntest::Mount;

double unixNow() {
  timeval now{};
  gettimeofday(&now, nullptr);
  return now.tv_sec + now.tv_usec * 1e-6;
}

// The exposure's start as the driver writes it into DATE-OBS (UTC, seconds or finer).
double unixOf(const char* iso) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double s = 0;
  if (std::sscanf(iso, "%d-%d-%dT%d:%d:%lf", &y, &mo, &d, &h, &mi, &s) != 6) return unixNow();
  // Days since 1970-01-01 of a proleptic Gregorian date.
  y -= mo <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return (era * 146097 + doe - 719468) * 86400.0 + h * 3600.0 + mi * 60.0 + s;
}

std::vector<double> numbers(const char* name, std::vector<double> fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr) return fallback;
  std::vector<double> out;
  char* end = nullptr;
  for (const char* p = text; *p != '\0'; p = *end == ',' ? end + 1 : end) {
    out.push_back(std::strtod(p, &end));
    if (end == p) break;
  }
  return out.size() == fallback.size() ? out : fallback;
}

class SkyCamera final : public INDI::CCD {
 public:
  bool ISSnoopDevice(XMLEle* root) override {
    const bool taken = INDI::CCD::ISSnoopDevice(root);
    if (std::strcmp(findXMLAttValu(root, "name"), "EQUATORIAL_EOD_COORD") == 0) pointed_ = true;
    return taken;
  }

  SkyCamera() {
    const std::vector<double> site = numbers("KOV_SKY_SITE", {140.25778, 37.72, 1580});
    const std::vector<double> error = numbers("KOV_SKY_ERROR", {0, 0});
    mount_.site = {site[0], site[1], site[2]};
    mount_.altitudeErrorArcmin = error[0];
    mount_.azimuthErrorArcmin = error[1];
    camera_.scaleArcsecPerPixel = numbers("KOV_SKY_SCALE", {20})[0];
    stars_ = kov::aligntest::loadStars(site[1] < 0);
  }

 protected:
  const char* getDefaultName() override { return "Sky Camera"; }

  bool initProperties() override {
    INDI::CCD::initProperties();
    SetCCDCapability(CCD_CAN_ABORT);
    addCaptureFormat({"INDI_MONO", "Mono", 16, true});
    return true;
  }

  bool updateProperties() override {
    INDI::CCD::updateProperties();
    if (isConnected()) {
      SetCCDParams(camera_.width, camera_.height, 16, 5.2, 5.2);
      PrimaryCCD.setFrameBufferSize(static_cast<uint32_t>(camera_.width * camera_.height * 2));
    }
    return true;
  }

  bool Connect() override { return true; }
  bool Disconnect() override { return true; }

  bool StartExposure(float duration) override {
    PrimaryCCD.setExposureDuration(duration);
    waited_ = 0;
    InExposure = true;
    SetTimer(static_cast<uint32_t>(std::max(1.0f, duration * 1000)));
    return true;
  }

  bool AbortExposure() override {
    InExposure = false;
    return true;
  }

  void TimerHit() override {
    if (!InExposure) return;
    // The telescope has not said where it points yet: a moment more (it says so on connecting).
    if (!pointed_ && ++waited_ < 100) {
      SetTimer(100);
      return;
    }
    InExposure = false;
    if (!pointed_) {
      LOG_ERROR("the telescope never said where it points");
      PrimaryCCD.setExposureFailed();
      return;
    }
    // The mount tracks through the exposure: its pointing now is the exposure's.
    const double exposureRaDeg_ = RA * 15.0, exposureDecDeg_ = Dec;
    const double t = unixOf(PrimaryCCD.getExposureStartTime());
    // The Earth's turn since 1970 in degrees, less the right ascension: the hour angle up
    // to a constant, which cancels in the change since the first frame.
    const double hourAngle = 360.98564736629 * t / 86400.0 - exposureRaDeg_;
    if (!firstHourAngle_) firstHourAngle_ = hourAngle;
    // A tracking mount turns with the sky: in this renderer that is a positive turn in the
    // north, a negative one in the south.
    const double turn = (mount_.site.latitudeDeg < 0 ? -1 : 1) * (hourAngle - *firstHourAngle_);
    Camera camera = camera_;
    camera.offAxisDeg = 90 - std::fabs(exposureDecDeg_) + 0.6;
    const kov::FrameImage frame =
        kov::aligntest::renderFrame(stars_, mount_, camera, t, turn, static_cast<std::uint32_t>(++count_));
    auto* out = reinterpret_cast<uint16_t*>(PrimaryCCD.getFrameBuffer());
    for (std::size_t k = 0; k < frame.pixels.size(); ++k)
      out[k] = static_cast<uint16_t>(std::lround(frame.pixels[k]));
    LOGF_INFO("frame %d at %s: turned %.3f deg, %.3f deg off the axis", count_, PrimaryCCD.getExposureStartTime(),
              turn, camera.offAxisDeg);
    ExposureComplete(&PrimaryCCD);
  }

 private:
  Mount mount_;
  Camera camera_;
  std::vector<kov::aligntest::CatalogueStar> stars_;
  bool pointed_ = false;
  int waited_ = 0;
  std::optional<double> firstHourAngle_;
  int count_ = 0;
};

std::unique_ptr<SkyCamera> camera(new SkyCamera());

}  // namespace

// The driver's entry points, as every INDI driver gives them.
void ISGetProperties(const char* dev) { camera->ISGetProperties(dev); }
void ISNewSwitch(const char* dev, const char* name, ISState* states, char* names[], int n) {
  camera->ISNewSwitch(dev, name, states, names, n);
}
void ISNewText(const char* dev, const char* name, char* texts[], char* names[], int n) {
  camera->ISNewText(dev, name, texts, names, n);
}
void ISNewNumber(const char* dev, const char* name, double values[], char* names[], int n) {
  camera->ISNewNumber(dev, name, values, names, n);
}
void ISNewBLOB(const char* dev, const char* name, int sizes[], int blobsizes[], char* blobs[], char* formats[],
               char* names[], int n) {
  camera->ISNewBLOB(dev, name, sizes, blobsizes, blobs, formats, names, n);
}
void ISSnoopDevice(XMLEle* root) { camera->ISSnoopDevice(root); }
