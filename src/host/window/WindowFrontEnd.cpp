#include "host/window/WindowFrontEnd.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "machine/Composition.h"
#include "machine/Console.h"
#include "platform/Pacing.h"
#include "records/ProgramEnd.h"
#include "machine/ShiftJis.h"
#include "machine/PictureScaler.h"
#include "host/window/FullScreen.h"
#include "host/window/WindowMapping.h"
#include "host/window/X11Picture.h"

namespace kov {
namespace {

using Clock = std::chrono::steady_clock;
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_RGB888;  // 0x00RRGGBB in a 32-bit word

// Xlib and the GL loaders print their own complaints on standard error when a display
// cannot be used; kov says in one line what failed instead. Standard error is sent to
// /dev/null for the duration.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

class WindowFrontEnd : public FrontEnd {
 public:
  explicit WindowFrontEnd(const WindowSettings& settings) : tint_(settings.night ? Tint::night : Tint::day) {}
  ~WindowFrontEnd() override { close(); }

  void openScreen(Console& console) override {
    if (window_ || closed_) return;
    // Lines written before the screen came up (an option error) are shown on standard
    // output after the end, as the terminal shows them.
    earlyLines_ = console.transcript();
    const int scale = initialScale();
    QuietStandardError quiet;
    window_ = SDL_CreateWindow("kov", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                               kScreenHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) throw FatalError(std::string("cannot open the window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(window_, kScreenWidth / 2, kScreenHeight / 2);
    composed_ = false;
    composer_->invalidate();
    presentNeeded_ = true;
    redrawAll_ = true;
    // On X11 the picture goes straight to the window, without a wait for the server.
    x11_ = X11Picture::forWindow(window_);
    if (x11_) return;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // A frame is drawn only when the screen changed, about once a second: the software
    // renderer does that in well under a millisecond, without the worker threads and
    // wake-ups of a GL driver.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) throw FatalError(std::string("cannot draw in the window: ") + SDL_GetError());
    SDL_RendererInfo info;
    keepsPixels_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    redrawAll_ = true;
    texture_ = SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    if (!texture_) throw FatalError(std::string("cannot draw in the window: ") + SDL_GetError());
  }

  // Shows a changed screen when the pacer allows it and goes on at once (the program's
  // next step may finish the change); when nothing changed, sleeps until a key, a change
  // of the window or the pacer's next look. Key events are read at every call.
  void refresh(Console& console) override {
    pumpEvents(console);
    if (!window_) {
      waitForEvents(console, Clock::now() + Pacer::kRefresh, false);
      return;
    }
    compose(console);
    if (presentNeeded_) {
      // Keys that come while the frame waits for its refresh are delivered and act at
      // the next read.
      waitForEvents(console, pacer_.frameAt(Clock::now()), false);
      compose(console);
      present();
      return;
    }
    if (pressPending(console) || !console.keyboard().pendingEvents.empty()) return;
    waitForEvents(console, pacer_.nextLook(PaceTime::now(), false, blinking(console)), true);
  }

  // Shows the screen at once and keeps it up for about `duration`; a key press ends the
  // wait early and stays queued for the next read.
  void hold(Console& console, std::chrono::milliseconds duration) override {
    pumpEvents(console);
    if (!window_) return refresh(console);
    compose(console);
    present();
    const Clock::time_point end = Clock::now() + duration;
    pressed_ = pressPending(console);
    while (!pressed_ && Clock::now() < end) {
      waitForEvents(console, end, true);
      compose(console);
      if (presentNeeded_) present();
    }
  }

  void close() override {
    if (closed_) return;
    closed_ = true;
    x11_.reset();
    if (texture_) SDL_DestroyTexture(texture_);
    if (scaledTexture_) SDL_DestroyTexture(scaledTexture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = scaledTexture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    for (const std::string& line : earlyLines_) std::printf("%s\n", utf8FromSjis(line).c_str());
    earlyLines_.clear();
    std::fflush(stdout);
  }

 private:
  // The largest whole scale whose window fits the desktop (WindowMapping.h).
  static int initialScale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return firstWindowScale(usable.w, usable.h);
  }


  // A press among the key events that the program has not read yet.
  static bool pressPending(const Console& console) {
    const auto& events = console.keyboard().pendingEvents;
    return std::any_of(events.begin(), events.end(), [](std::uint8_t code) { return (code & scan::release) == 0; });
  }

  // Whether a cell blinks: then the blink phases are changes too.
  static bool blinking(const Console& console) {
    const auto& cells = console.text().cells;
    return std::any_of(std::begin(cells), std::end(cells), [](const auto& row) {
      return std::any_of(std::begin(row), std::end(row), [](const TextCell& c) { return c.blinking(); });
    });
  }

  // Composes again what changed in the text, the graphics, the blink phase or the tint;
  // a picture that looks different needs a frame.
  void compose(const Console& console) {
    const bool blinkOn = Pacer::blinkOn(Clock::now());
    const std::uint64_t textGeneration = console.text().generation, gfxGeneration = console.graphics().generation;
    if (composed_ && textGeneration == textGeneration_ && gfxGeneration == gfxGeneration_ && blinkOn == blinkOn_ &&
        tint_ == composedTint_)
      return;
    if (composer_->update(console.text(), console.graphics(), blinkOn, tint_)) {
      for (int row = 0; row < kTextRows; ++row)
        if (composer_->rowChanged(row)) {
          if (texture_) upload(texture_, composer_->picture().data(), kScreenWidth, row * 16, 16);
          scaledRows_[static_cast<std::size_t>(row)] = false;
          shownRows_[static_cast<std::size_t>(row)] = false;
        }
      presentNeeded_ = true;
    }
    composed_ = true;
    textGeneration_ = textGeneration;
    gfxGeneration_ = gfxGeneration;
    blinkOn_ = blinkOn;
    composedTint_ = tint_;
  }

  // Scales again each run of text rows not yet scaled, and hands each run's scaled area on.
  template <typename Scaled>
  void scaleChangedRows(Scaled scaled) {
    for (int row = 0; row < kTextRows; ++row) {
      if (scaledRows_[static_cast<std::size_t>(row)]) continue;
      int end = row + 1;
      while (end < kTextRows && !scaledRows_[static_cast<std::size_t>(end)]) ++end;
      scaled(scaler_.update(composer_->picture(), row * 16, end * 16));
      for (int r = row; r < end; ++r) scaledRows_[static_cast<std::size_t>(r)] = true;
      row = end;
    }
  }

  // Whether the screen goes where the last frame put it.
  bool placedAsShown(const SDL_Rect& place) const {
    return place.x == shownPlace_.x && place.y == shownPlace_.y && place.w == shownPlace_.w && place.h == shownPlace_.h;
  }

  // A frame of the whole picture went out at `place`.
  void shown(const SDL_Rect& place) {
    shownRows_.fill(true);
    shownPlace_ = place;
    redrawAll_ = false;
    presentNeeded_ = false;
    pacer_.frameShown(Clock::now());
  }

  // Brings the scaled picture up to date for a placement that is not a whole scale.
  SDL_Texture* scaledPicture(const SDL_Rect& place) {
    if (!scaledTexture_ || scaler_.width() != place.w || scaler_.height() != place.h) {
      if (scaledTexture_) SDL_DestroyTexture(scaledTexture_);
      scaledTexture_ = SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STREAMING, place.w, place.h);
      if (!scaledTexture_) return nullptr;
      scaler_.setSize(place.w, place.h);
      scaledRows_.fill(false);
    }
    scaleChangedRows([&](const PictureScaler::Rows& rows) {
      upload(scaledTexture_, scaler_.picture().data(), place.w, rows.first, rows.last - rows.first, rows.left, rows.right);
    });
    return scaledTexture_;
  }

  // Copies rows [first, first + count), columns [left, right) of an RGB picture of this
  // width into the texture, in the window's own 32-bit pixel format, so that drawing it
  // is a plain copy.
  void upload(SDL_Texture* texture, const std::uint8_t* rgb, int width, int first, int count, int left = 0, int right = -1) {
    if (right < 0) right = width;
    if (count <= 0 || right <= left) return;
    const int w = right - left;
    staging_.resize(static_cast<std::size_t>(w) * count);
    std::uint32_t* px = staging_.data();
    for (int y = first; y < first + count; ++y) {
      const std::uint8_t* p = rgb + (static_cast<std::size_t>(y) * width + left) * 3;
      for (int x = 0; x < w; ++x, p += 3)
        *px++ = 0xFF000000u | static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
    }
    const SDL_Rect area{left, first, w, count};
    SDL_UpdateTexture(texture, &area, staging_.data(), w * 4);
  }

  void present() {
    if (x11_) return presentOnX11();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) SDL_GetWindowSize(window_, &w, &h);
    const SDL_Rect place = screenPlacement(w, h);
    // Whole scales repeat the picture's pixels; any other scale is averaged.
    const int scale = wholeScale(place);
    SDL_Texture* picture = scale != 0 ? texture_ : scaledPicture(place);
    if (!picture) picture = texture_;
    // The software renderer draws straight into the window's own pixels, which stay as
    // they were: only the text rows that changed are drawn again there.
    const bool partial = keepsPixels_ && !redrawAll_ && placedAsShown(place);
    if (partial) {
      for (int row = 0; row < kTextRows; ++row) {
        if (shownRows_[static_cast<std::size_t>(row)]) continue;
        int end = row + 1;
        while (end < kTextRows && !shownRows_[static_cast<std::size_t>(end)]) ++end;
        const int first = row * 16 * place.h / kScreenHeight;
        const int last = std::min(place.h, (end * 16 * place.h + kScreenHeight - 1) / kScreenHeight);
        const SDL_Rect to{place.x, place.y + first, place.w, last - first};
        const SDL_Rect from = picture == texture_ ? SDL_Rect{0, row * 16, kScreenWidth, (end - row) * 16}
                                                  : SDL_Rect{0, first, place.w, last - first};
        SDL_RenderCopy(renderer_, picture, &from, &to);
        row = end;
      }
    } else {
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
      SDL_RenderCopy(renderer_, picture, nullptr, &place);
    }
    SDL_RenderPresent(renderer_);
    shown(place);
  }

  // The picture scaled to its place (whole scales repeat its pixels, others are averaged),
  // the rows that changed put onto the window, the margins painted black when the whole
  // window is drawn again.
  void presentOnX11() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const SDL_Rect place = screenPlacement(w, h);
    if (scaler_.width() != place.w || scaler_.height() != place.h) {
      scaler_.setSize(place.w, place.h);
      scaledRows_.fill(false);
    }
    const bool all = redrawAll_ || !placedAsShown(place);
    const std::vector<std::uint8_t>& scaled = scaler_.picture();
    scaleChangedRows([&](const PictureScaler::Rows& rows) {
      if (!all) x11_->put(scaled.data(), place.w, place.x, place.y, rows.first, rows.last, rows.left, rows.right);
    });
    if (all) {
      x11_->black(0, 0, w, place.y);
      x11_->black(0, place.y + place.h, w, h - place.y - place.h);
      x11_->black(0, place.y, place.x, place.h);
      x11_->black(place.x + place.w, place.y, w - place.x - place.w, place.h);
      x11_->put(scaled.data(), place.w, place.x, place.y, 0, place.h, 0, place.w);
    }
    x11_->send();
    shown(place);
  }

  // Sleeps until the deadline; with stopAtEvent, the first event ends the sleep (all
  // events that came are delivered either way).
  void waitForEvents(Console& console, Clock::time_point deadline, bool stopAtEvent) {
    for (;;) {
      const auto left = deadline - Clock::now();
      if (left <= Clock::duration::zero()) return;
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, static_cast<int>(std::min<long long>(ms, 1000))) == 0) continue;
      handle(console, e);
      pumpEvents(console);
      if (stopAtEvent) return;
    }
  }

  void pumpEvents(Console& console) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(console, e);
  }

  void handle(Console& console, const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT: throw ProgramEnd{0, false};
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) throw ProgramEnd{0, false};
        presentNeeded_ = true;  // exposed, resized, restored: draw the picture again
        redrawAll_ = true;
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        if (texture_ && composed_) upload(texture_, composer_->picture().data(), kScreenWidth, 0, kScreenHeight);
        scaledRows_.fill(false);
        presentNeeded_ = true;
        redrawAll_ = true;
        break;
      case SDL_KEYDOWN: keyDown(console, e.key); break;
      case SDL_TEXTINPUT:
        for (const char byte : sjisFromUtf8(e.text.text)) console.typed(static_cast<std::uint8_t>(byte));
        break;
      default: break;
    }
  }

  // Each press and each auto-repeat of the desktop reaches the program as a press that
  // exactly one read sees, followed by its release, as in the terminal: a tap moves a
  // list by one row, a held key at the desktop's repeat rate. Key releases of the
  // window add nothing.
  void keyDown(Console& console, const SDL_KeyboardEvent& key) {
    switch (windowKey(key.keysym.sym, key.keysym.mod)) {
      case WindowKey::toggleNight:
        if (!key.repeat) tint_ = tint_ == Tint::day ? Tint::night : Tint::day;
        return;
      case WindowKey::toggleFullScreen:
        if (!key.repeat && window_) {
          fullScreen_.toggle(window_);
          presentNeeded_ = true;
          redrawAll_ = true;
        }
        return;
      case WindowKey::none: break;
    }
    const auto code = pc98ScanCode(key.keysym.sym);
    if (!code) return;
    console.keyEvent(*code, true);
    console.keyEvent(*code, false);
    if (!key.repeat) console.trapKeyStruck(pc98ShiftState(key.keysym.mod), *code);
    if (const auto c = controlCharacter(key.keysym.sym)) console.typed(*c);
    pressed_ = true;
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;        // the picture, 640 x 400
  SDL_Texture* scaledTexture_ = nullptr;  // the picture averaged to a placement that is not a whole scale
  bool closed_ = false;
  bool composed_ = false, presentNeeded_ = true, blinkOn_ = true;
  bool keepsPixels_ = false;  // the renderer draws into pixels that persist between frames
  bool redrawAll_ = true;     // the whole window must be drawn again
  std::array<bool, kTextRows> shownRows_{};  // text rows the window shows up to date
  SDL_Rect shownPlace_{0, 0, 0, 0};
  bool pressed_ = false;  // a key was pressed (ends a hold)
  Tint tint_ = Tint::day, composedTint_ = Tint::day;
  std::uint64_t textGeneration_ = 0, gfxGeneration_ = 0;
  std::unique_ptr<ScreenComposer> composer_ = std::make_unique<ScreenComposer>();
  PictureScaler scaler_;
  std::array<bool, kTextRows> scaledRows_{};  // text rows the scaled picture holds up to date
  Pacer pacer_;
  FullScreen fullScreen_;
  std::unique_ptr<X11Picture> x11_;  // the picture put straight onto an X11 window
  std::vector<std::string> earlyLines_;
  std::vector<std::uint32_t> staging_;
};

// Opens the video subsystem on a display of the desktop. Without an explicit
// SDL_VIDEODRIVER only X11 and Wayland count: a driver that shows nothing a person can see
// or type into must not take the program.
bool openVideo(std::string& why) {
  QuietStandardError quiet;
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen && *chosen) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    why = SDL_GetError();
    return false;
  }
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!(x11 && *x11) && !(wayland && *wayland)) {
    why = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
    return false;
  }
  for (const char* driver : {"x11", "wayland"}) {
    if (std::string(driver) == "x11" ? !(x11 && *x11) : !(wayland && *wayland)) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    why = std::string("cannot open the display ") + (std::string(driver) == "x11" ? x11 : wayland) + ": " + SDL_GetError();
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
  return false;
}

}  // namespace

std::unique_ptr<FrontEnd> makeWindowFrontEnd(const WindowSettings& settings, std::string* why) {
  std::string reason;
  if (!openVideo(reason)) {
    SDL_Quit();  // what the failed attempt set up (the D-Bus connection among it)
    if (why) *why = reason;
    return nullptr;
  }
  return std::make_unique<WindowFrontEnd>(settings);
}

}  // namespace kov
