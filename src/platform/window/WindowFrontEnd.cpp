#include "platform/window/WindowFrontEnd.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/Composition.h"
#include "platform/Console.h"
#include "platform/ProgramEnd.h"
#include "platform/ShiftJis.h"
#include "platform/window/WindowMapping.h"

namespace kov {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFrame = std::chrono::microseconds(16'667);  // at most 60 refreshes a second
constexpr Uint64 kBlinkHalfPeriodMs = 500;

class WindowFrontEnd : public FrontEnd {
 public:
  WindowFrontEnd() : next_(Clock::now()) {}
  ~WindowFrontEnd() override { close(); }

  void openScreen(Console&) override {
    if (window_ || closed_) return;
    const int scale = initialScale();
    window_ = SDL_CreateWindow("kov", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                               kScreenHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) throw FatalError(std::string("cannot open the window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(window_, kScreenWidth / 2, kScreenHeight / 2);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) throw FatalError(std::string("cannot draw in the window: ") + SDL_GetError());
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    if (!texture_) throw FatalError(std::string("cannot draw in the window: ") + SDL_GetError());
    composed_ = false;
    composer_->invalidate();
  }

  void refresh(Console& console) override {
    if (window_) show(console);
    waitForNextRefresh();
    pumpEvents(console);
  }

  void close() override {
    if (closed_) return;
    closed_ = true;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }

 private:
  // The largest whole scale whose window fits the desktop, leaving room for its frame.
  static int initialScale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    const int scale = std::min((usable.w - 16) / kScreenWidth, (usable.h - 64) / kScreenHeight);
    return std::clamp(scale, 1, 4);
  }

  // Composes the picture again only when the text, the graphics or the blink phase
  // changed, and presents it only when it looks different or the window needs it.
  void show(const Console& console) {
    const bool blinkOn = (SDL_GetTicks64() / kBlinkHalfPeriodMs) % 2 == 0;
    const std::uint64_t textGeneration = console.text().generation, gfxGeneration = console.graphics().generation;
    if (!composed_ || textGeneration != textGeneration_ || gfxGeneration != gfxGeneration_ || blinkOn != blinkOn_) {
      if (composer_->update(console.text(), console.graphics(), blinkOn)) {
        SDL_UpdateTexture(texture_, nullptr, composer_->picture().data(), kScreenWidth * 3);
        presentNeeded_ = true;
      }
      composed_ = true;
      textGeneration_ = textGeneration;
      gfxGeneration_ = gfxGeneration;
      blinkOn_ = blinkOn;
    }
    if (!presentNeeded_) return;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) SDL_GetWindowSize(window_, &w, &h);
    const SDL_Rect place = screenPlacement(w, h);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &place);
    SDL_RenderPresent(renderer_);
    presentNeeded_ = false;
  }

  // The stand-in for the vertical retrace: the steps of the program run at the pace of
  // the display, not as fast as the processor allows.
  void waitForNextRefresh() {
    const Clock::time_point now = Clock::now();
    if (now < next_) std::this_thread::sleep_until(next_);
    next_ = std::max(next_, now) + kFrame;
  }

  void pumpEvents(Console& console) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: throw ProgramEnd{0, false};
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) throw ProgramEnd{0, false};
          presentNeeded_ = true;  // exposed, resized, restored: draw the picture again
          break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
          if (texture_ && composed_) SDL_UpdateTexture(texture_, nullptr, composer_->picture().data(), kScreenWidth * 3);
          presentNeeded_ = true;
          break;
        case SDL_KEYDOWN: keyDown(console, e.key); break;
        case SDL_KEYUP:
          if (const auto code = pc98ScanCode(e.key.keysym.sym)) console.keyEvent(*code, false);
          break;
        case SDL_TEXTINPUT:
          for (const char byte : sjisFromUtf8(e.text.text)) console.typed(static_cast<std::uint8_t>(byte));
          break;
        default: break;
      }
    }
  }

  static void keyDown(Console& console, const SDL_KeyboardEvent& key) {
    const auto code = pc98ScanCode(key.keysym.sym);
    if (!code) return;
    console.keyEvent(*code, true);
    // Each auto-repeat is a press of its own, seen by exactly one read of the latest code.
    if (key.repeat)
      console.keyEvent(*code, false);
    else
      console.trapKeyStruck(pc98ShiftState(key.keysym.mod), *code);
    if (const auto c = controlCharacter(key.keysym.sym)) console.typed(*c);
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool closed_ = false;
  bool composed_ = false, presentNeeded_ = true, blinkOn_ = true;
  std::uint64_t textGeneration_ = 0, gfxGeneration_ = 0;
  std::unique_ptr<ScreenComposer> composer_ = std::make_unique<ScreenComposer>();
  Clock::time_point next_;
};

}  // namespace

std::unique_ptr<FrontEnd> makeWindowFrontEnd() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  return std::make_unique<WindowFrontEnd>();
}

}  // namespace kov
