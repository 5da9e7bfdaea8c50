#include "host/camera/FitsImage.h"

#include <cstdlib>
#include <cstring>

#include "records/Calendar.h"
#include "host/camera/FrameSize.h"

namespace kov {

namespace {

// DATE-OBS as UT seconds since 1970; false when it is not there or not a date.
bool observationTime(fitsfile* file, double& unixSeconds) {
  char date[FLEN_VALUE] = "";
  int status = 0;
  if (fits_read_key(file, TSTRING, "DATE-OBS", date, nullptr, &status) != 0) return false;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double s = 0;
  if (fits_str2time(date, &y, &mo, &d, &h, &mi, &s, &status) != 0) return false;
  if (std::strchr(date, 'T') == nullptr) {
    // The old form: the time of day in TIME-OBS.
    char time[FLEN_VALUE] = "";
    int timeStatus = 0, y2, mo2, d2;
    h = mi = 0;
    s = 0;
    if (fits_read_key(file, TSTRING, "TIME-OBS", time, nullptr, &timeStatus) == 0)
      fits_str2time(time, &y2, &mo2, &d2, &h, &mi, &s, &timeStatus);
  }
  unixSeconds = static_cast<double>(daysFromCivil(y, mo, d)) * 86400.0 + h * 3600.0 + mi * 60.0 + s;
  return true;
}

}  // namespace

bool readFitsImage(fitsfile* file, FrameImage& frame, const std::string& what, std::string& why,
                   std::uint64_t fileBytes) {
  int status = 0;
  int naxis = 0;
  long axes[3] = {0, 0, 1};
  fits_get_img_dim(file, &naxis, &status);
  fits_get_img_size(file, 3, axes, &status);
  // An image in an extension (a compressed frame, say) when the first unit has none.
  if (status == 0 && naxis < 2) {
    int hdutype = 0;
    if (fits_movabs_hdu(file, 2, &hdutype, &status) == 0) {
      fits_get_img_dim(file, &naxis, &status);
      fits_get_img_size(file, 3, axes, &status);
    }
  }
  if (status != 0 || naxis < 2 || axes[0] < 1 || axes[1] < 1) {
    int closeStatus = 0;
    fits_close_file(file, &closeStatus);
    why = what + " holds no image";
    return false;
  }
  // The size the header declares, checked before the pixels are allocated; a compressed
  // image's tiles hold any number of pixels in few bytes, so only the cap bounds it.
  int bitpix = 0, compressed = 0;
  fits_get_img_type(file, &bitpix, &status);
  compressed = fits_is_compressed_image(file, &status);
  const std::string refused =
      refusedFrameSize(static_cast<std::uint64_t>(axes[0]), static_cast<std::uint64_t>(axes[1]),
                       compressed ? 0.0 : std::abs(bitpix) / 8.0, fileBytes);
  if (!refused.empty()) {
    int closeStatus = 0;
    fits_close_file(file, &closeStatus);
    why = what + " cannot be taken: " + refused;
    return false;
  }
  frame.width = static_cast<int>(axes[0]);
  frame.height = static_cast<int>(axes[1]);
  frame.pixels.assign(static_cast<std::size_t>(frame.width) * frame.height, 0.0f);
  long first[3] = {1, 1, 1};  // of a colour cube, the first plane
  float nulval = 0;
  int anynul = 0;
  fits_read_pix(file, TFLOAT, first, static_cast<LONGLONG>(frame.pixels.size()), &nulval, frame.pixels.data(), &anynul,
                &status);
  frame.timeFromHeader = observationTime(file, frame.unixSeconds);
  int closeStatus = 0;
  fits_close_file(file, &closeStatus);
  if (status != 0) {
    why = what + " cannot be read";
    return false;
  }
  return true;
}

}  // namespace kov
