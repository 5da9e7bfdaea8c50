#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/Composition.h"
#include "platform/Console.h"
#include "platform/ProgramEnd.h"
#include "platform/ShiftJis.h"
#include "platform/window/WindowFrontEnd.h"
#include "platform/window/WindowMapping.h"

namespace kov {
namespace {

std::unique_ptr<FrontEnd> testWindow() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  return makeWindowFrontEnd();
}

#define REQUIRE_WINDOW(w) \
  if (!(w)) GTEST_SKIP() << "SDL cannot open a video driver here: " << SDL_GetError()

// The window the front end opened, found by its id.
SDL_Window* openWindow() {
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  return nullptr;
}

void push(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(WindowMapping, KeysGiveTheirPc98ScanCodes) {
  const struct {
    SDL_Keycode key;
    int code;
  } cases[] = {{SDLK_ESCAPE, 0x00}, {SDLK_q, 0x10},      {SDLK_RETURN, 0x1C},  {SDLK_KP_ENTER, 0x1C},
               {SDLK_PAGEDOWN, 0x36}, {SDLK_PAGEUP, 0x37}, {SDLK_UP, 0x3A},      {SDLK_DOWN, 0x3D},
               {SDLK_p, 0x19},      {SDLK_w, 0x11},      {SDLK_a, 0x1D},       {SDLK_l, 0x25},
               {SDLK_z, 0x29},      {SDLK_m, 0x2F},      {SDLK_1, 0x01},       {SDLK_9, 0x09},
               {SDLK_0, 0x0A},      {SDLK_SPACE, 0x34}};
  for (const auto& c : cases) {
    const auto code = pc98ScanCode(c.key);
    ASSERT_TRUE(code.has_value()) << SDL_GetKeyName(c.key);
    EXPECT_EQ(*code, c.code) << SDL_GetKeyName(c.key);
  }
  EXPECT_FALSE(pc98ScanCode(SDLK_PRINTSCREEN).has_value());
  EXPECT_FALSE(pc98ScanCode(SDLK_LCTRL).has_value());
}

TEST(WindowMapping, ModifiersGiveTheShiftState) {
  EXPECT_EQ(pc98ShiftState(KMOD_NONE), 0x00);
  EXPECT_EQ(pc98ShiftState(KMOD_LCTRL), 0x10);
  EXPECT_EQ(pc98ShiftState(KMOD_RCTRL | KMOD_LSHIFT), 0x11);
  EXPECT_EQ(pc98ShiftState(KMOD_CAPS | KMOD_CTRL), 0x12);
  EXPECT_EQ(pc98ShiftState(KMOD_LALT | KMOD_NUM), 0x08);
}

TEST(WindowMapping, PictureTakesTheLargestWholeScaleCentred) {
  const struct {
    int w, h;
    SDL_Rect place;
  } cases[] = {{640, 400, {0, 0, 640, 400}},     {1280, 800, {0, 0, 1280, 800}},  {1300, 900, {10, 50, 1280, 800}},
               {1919, 1199, {319, 199, 1280, 800}},  {2000, 820, {360, 10, 1280, 800}}, {700, 2000, {30, 800, 640, 400}},
               {320, 400, {0, 100, 320, 200}},   {640, 100, {240, 0, 160, 100}},  {0, 0, {0, 0, 1, 1}}};
  for (const auto& c : cases) {
    const SDL_Rect r = screenPlacement(c.w, c.h);
    EXPECT_TRUE(r.x == c.place.x && r.y == c.place.y && r.w == c.place.w && r.h == c.place.h)
        << c.w << "x" << c.h << " -> " << r.x << "," << r.y << " " << r.w << "x" << r.h;
  }
}

TEST(WindowFrontEnd, OpensTheWindowWithTheScreenAndShowsThePicture) {
  auto window = testWindow();
  REQUIRE_WINDOW(window);
  Console console(window.get());
  EXPECT_EQ(openWindow(), nullptr);  // nothing flashes up before the screen is asked for
  console.requestScreen(3);
  SDL_Window* w = openWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(w), "kov");
  EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_RESIZABLE);

  console.gfxSelectPages(0, 0);
  console.setPalette(1, 0x0F0);  // red
  console.gfxLine(0, 300, 639, 300, 1);
  console.setTextColour(6);
  console.writeText(sj("━"));
  for (int i = 0; i < 3; ++i) window->refresh(console);

  // The picture as presented, read back from the window's renderer.
  SDL_Renderer* renderer = SDL_GetRenderer(w);
  ASSERT_NE(renderer, nullptr);
  int ow = 0, oh = 0;
  ASSERT_EQ(SDL_GetRendererOutputSize(renderer, &ow, &oh), 0);
  const SDL_Rect place = screenPlacement(ow, oh);
  const int scale = place.w / kScreenWidth;
  ASSERT_GE(scale, 1);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(ow) * oh * 3);
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, pixels.data(), ow * 3) != 0)
    GTEST_SKIP() << "this renderer cannot be read back: " << SDL_GetError();
  auto shown = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(place.y + y * scale) * ow + place.x + x * scale) * 3;
    return Rgb{pixels[i], pixels[i + 1], pixels[i + 2]};
  };
  EXPECT_EQ(shown(5, 7), (Rgb{255, 255, 0}));   // the stroke of ━ in yellow
  EXPECT_EQ(shown(100, 300), (Rgb{255, 0, 0}));  // the red line of the graphics
  EXPECT_EQ(shown(100, 200), (Rgb{0, 0, 0}));

  window->close();
  EXPECT_EQ(openWindow(), nullptr);
  window->close();  // a second close does nothing
}

TEST(WindowFrontEnd, KeyEventsArriveAsScanCodesOnePerRead) {
  auto window = testWindow();
  REQUIRE_WINDOW(window);
  Console console(window.get());
  console.requestScreen(3);
  int hardcopies = 0;
  console.defineTrapKey(shiftKey::ctrl, scan::p, [&] { ++hardcopies; });
  console.enableTrap();
  window->refresh(console);
  console.flushTypeAhead();
  while (!console.keyboard().pendingEvents.empty()) console.latestKeyCode();

  push(SDL_KEYDOWN, SDLK_q);
  push(SDL_KEYUP, SDLK_q);
  push(SDL_KEYDOWN, SDLK_DOWN, KMOD_NONE, 1);  // an auto-repeat: press and release
  push(SDL_KEYDOWN, SDLK_PRINTSCREEN);           // no such key: nothing
  push(SDL_KEYDOWN, SDLK_p, KMOD_CAPS | KMOD_LCTRL);  // not the trap key's shift state
  push(SDL_KEYDOWN, SDLK_p, KMOD_LCTRL);
  push(SDL_KEYDOWN, SDLK_RETURN);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  SDL_strlcpy(text.text.text, "aｱ", sizeof text.text.text);
  ASSERT_EQ(SDL_PushEvent(&text), 1);
  window->refresh(console);

  const std::vector<std::uint8_t> expected = {0x10, 0x90, 0x3D, 0xBD, 0x19, 0x19, 0x1C};
  EXPECT_EQ(std::vector<std::uint8_t>(console.keyboard().pendingEvents.begin(), console.keyboard().pendingEvents.end()),
            expected);
  EXPECT_EQ(hardcopies, 0);
  console.boundary();  // the trap is served at the next operation
  EXPECT_EQ(hardcopies, 1);
  EXPECT_EQ(console.takeTypeAhead(), 0x0D);
  EXPECT_EQ(console.takeTypeAhead(), 'a');
  EXPECT_EQ(console.takeTypeAhead(), 0xB1);
  EXPECT_EQ(console.takeTypeAhead(), -1);
}

TEST(WindowFrontEnd, ClosingTheWindowIsAnOrderlyEnd) {
  for (const bool windowEvent : {false, true}) {
    auto window = testWindow();
    REQUIRE_WINDOW(window);
    Console console(window.get());
    console.requestScreen(3);
    window->refresh(console);
    SDL_Event e{};
    if (windowEvent) {
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_CLOSE;
      e.window.windowID = SDL_GetWindowID(openWindow());
    } else {
      e.type = SDL_QUIT;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    try {
      window->refresh(console);
      ADD_FAILURE() << "the program went on after the window was closed";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, 0);
    }
    window->close();
  }
}

TEST(WindowFrontEnd, RefreshWaitsForTheNextDisplayRefresh) {
  auto window = testWindow();
  REQUIRE_WINDOW(window);
  Console console(window.get());
  console.requestScreen(3);
  window->refresh(console);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 12; ++i) window->refresh(console);
  // At most 60 refreshes a second: 12 take at least 11 frame times.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(180));
}

// The built program in a window of the dummy video driver: it runs until it is told to
// end, and a SIGTERM (which SDL turns into a quit request) ends it in order.
TEST(WindowFrontEnd, ProgramRunsInTheWindowAndEndsInOrder) {
  const std::string kov = std::string(KOV_BINARY_DIR) + "/kov";
  if (!std::filesystem::exists(kov)) GTEST_SKIP() << "kov is not built";
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "kov-window-test";
  std::filesystem::create_directories(dir);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("KOV_SCREEN", "window", 1);
    setenv("KOV", dir.c_str(), 1);
    execl(kov.c_str(), "kov", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "kov ended by itself, status " << status;
  kill(pid, SIGTERM);
  pid_t done = 0;
  for (int i = 0; i < 100 && done == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    done = waitpid(pid, &status, WNOHANG);
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "kov did not end within 5 s of SIGTERM";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "kov ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace kov
