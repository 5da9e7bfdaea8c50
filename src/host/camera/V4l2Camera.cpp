#include "host/camera/V4l2Camera.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <sys/time.h>

namespace kov {

namespace {

class V4l2Camera final : public FrameSource {
 public:
  explicit V4l2Camera(const std::string& device) : device_(device) {
    fd_ = v4l2_open(device.c_str(), O_RDWR);
    if (fd_ < 0) throw std::runtime_error(device + ": cannot open: " + std::strerror(errno));
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = 1280;
    format.fmt.pix.height = 960;
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_YUV420;
    format.fmt.pix.field = V4L2_FIELD_NONE;
    if (v4l2_ioctl(fd_, VIDIOC_S_FMT, &format) < 0) {
      const std::string why = std::strerror(errno);
      v4l2_close(fd_);
      throw std::runtime_error(device + ": not a camera that kov can read (" + why + ")");
    }
    width_ = static_cast<int>(format.fmt.pix.width);
    height_ = static_cast<int>(format.fmt.pix.height);
    bytesPerLine_ = format.fmt.pix.bytesperline > 0 ? static_cast<int>(format.fmt.pix.bytesperline) : width_;
    buffer_.resize(format.fmt.pix.sizeimage > 0 ? format.fmt.pix.sizeimage
                                                : static_cast<std::size_t>(bytesPerLine_) * height_ * 3 / 2);
  }
  ~V4l2Camera() override { v4l2_close(fd_); }

  std::optional<FrameImage> next(std::string& why) override {
    const ssize_t got = v4l2_read(fd_, buffer_.data(), buffer_.size());
    if (got < static_cast<ssize_t>(static_cast<std::size_t>(bytesPerLine_) * height_)) {
      why = device_ + ": no frame: " + (got < 0 ? std::strerror(errno) : "short read");
      return std::nullopt;
    }
    timeval now{};
    gettimeofday(&now, nullptr);
    FrameImage frame;
    frame.name = device_ + " #" + std::to_string(++count_);
    frame.width = width_;
    frame.height = height_;
    frame.unixSeconds = static_cast<double>(now.tv_sec) + now.tv_usec * 1e-6;
    frame.timeFromHeader = true;
    frame.pixels.resize(static_cast<std::size_t>(width_) * height_);
    // Camera rows run from the top: the frame's first row is the picture's lowest.
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        frame.pixels[static_cast<std::size_t>(height_ - 1 - y) * width_ + x] =
            buffer_[static_cast<std::size_t>(y) * bytesPerLine_ + x];
    return frame;
  }

  bool setExposure(double seconds) override {
    v4l2_control manual{V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL};
    v4l2_ioctl(fd_, VIDIOC_S_CTRL, &manual);
    v4l2_control c{V4L2_CID_EXPOSURE_ABSOLUTE, static_cast<__s32>(seconds * 10000)};  // units of 100 µs
    return v4l2_ioctl(fd_, VIDIOC_S_CTRL, &c) == 0;
  }
  bool setGain(double gain) override {
    v4l2_control c{V4L2_CID_GAIN, static_cast<__s32>(gain)};
    return v4l2_ioctl(fd_, VIDIOC_S_CTRL, &c) == 0;
  }
  std::string describe() const override {
    return device_ + " (" + std::to_string(width_) + " x " + std::to_string(height_) + ")";
  }

 private:
  std::string device_;
  int fd_ = -1;
  int width_ = 0, height_ = 0, bytesPerLine_ = 0;
  std::vector<unsigned char> buffer_;
  long count_ = 0;
};

}  // namespace

std::unique_ptr<FrameSource> openV4l2Camera(const std::string& device) { return std::make_unique<V4l2Camera>(device); }

}  // namespace kov
