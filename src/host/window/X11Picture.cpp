#include "host/window/X11Picture.h"

#include <SDL_syswm.h>

#ifdef KOV_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace kov {

#ifdef KOV_HAVE_X11
namespace {

class XlibPicture : public X11Picture {
 public:
  XlibPicture(Display* display, ::Window window, Visual* visual, int depth)
      : display_(display), window_(window), visual_(visual), depth_(depth) {
    gc_ = XCreateGC(display_, window_, 0, nullptr);
  }
  ~XlibPicture() override { XFreeGC(display_, gc_); }
  XlibPicture(const XlibPicture&) = delete;
  XlibPicture& operator=(const XlibPicture&) = delete;

  // An image over memory of our own, or null when the server wants other pixels.
  XImage* image(int width, int height) {
    staging_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    XImage* im = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                              reinterpret_cast<char*>(staging_.data()), static_cast<unsigned>(width),
                              static_cast<unsigned>(height), 32, width * 4);
    if (im && (im->bits_per_pixel != 32 || im->byte_order != LSBFirst)) {
      im->data = nullptr;
      XDestroyImage(im);
      return nullptr;
    }
    return im;
  }

  void put(const std::uint8_t* rgb, int width, int x, int y, int first, int last, int left, int right) override {
    const int w = right - left, h = last - first;
    if (w <= 0 || h <= 0) return;
    XImage* im = image(w, h);
    if (!im) return;
    std::uint32_t* px = staging_.data();
    for (int row = first; row < last; ++row) {
      const std::uint8_t* p = rgb + (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + left) * 3;
      for (int i = 0; i < w; ++i, p += 3)
        *px++ = static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
    }
    XPutImage(display_, window_, gc_, im, 0, 0, x + left, y + first, static_cast<unsigned>(w), static_cast<unsigned>(h));
    im->data = nullptr;  // the memory is ours
    XDestroyImage(im);
  }

  void black(int x, int y, int width, int height) override {
    if (width <= 0 || height <= 0) return;
    XSetForeground(display_, gc_, BlackPixel(display_, DefaultScreen(display_)));
    XFillRectangle(display_, window_, gc_, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  }

  void send() override { XFlush(display_); }

 private:
  Display* display_;
  ::Window window_;
  Visual* visual_;
  int depth_;
  GC gc_;
  std::vector<std::uint32_t> staging_;
};

}  // namespace
#endif

std::unique_ptr<X11Picture> X11Picture::forWindow(SDL_Window* window) {
#ifdef KOV_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return nullptr;
  const Visual* v = attributes.visual;
  if ((attributes.depth != 24 && attributes.depth != 32) || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 ||
      v->blue_mask != 0xFF)
    return nullptr;
  auto picture = std::make_unique<XlibPicture>(display, info.info.x11.window, attributes.visual, attributes.depth);
  XImage* probe = picture->image(1, 1);
  if (!probe) return nullptr;
  probe->data = nullptr;
  XDestroyImage(probe);
  return picture;
#else
  (void)window;
  return nullptr;
#endif
}

}  // namespace kov
