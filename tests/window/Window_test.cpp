#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "machine/Composition.h"
#include "machine/Console.h"
#include "records/ProgramEnd.h"
#include "machine/ShiftJis.h"
#include "machine/Tint.h"
#include "host/window/WindowFrontEnd.h"
#include "machine/PictureScaler.h"
#include "host/window/WindowMapping.h"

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

TEST(WindowMapping, PictureFillsTheOutputWithItsAspectKept) {
  const struct {
    int w, h;
    SDL_Rect place;
    int wholeScale;
  } cases[] = {{640, 400, {0, 0, 640, 400}, 1},      {1280, 800, {0, 0, 1280, 800}, 2},
               {1300, 900, {0, 44, 1300, 812}, 0},   {683, 384, {34, 0, 614, 384}, 0},
               {1100, 700, {0, 6, 1100, 687}, 0},    {2000, 800, {360, 0, 1280, 800}, 2},
               {700, 2000, {0, 781, 700, 437}, 0},   {320, 200, {0, 0, 320, 200}, 0},
               {640, 100, {240, 0, 160, 100}, 0},    {0, 0, {0, 0, 1, 1}, 0}};
  for (const auto& c : cases) {
    const SDL_Rect r = screenPlacement(c.w, c.h);
    EXPECT_TRUE(r.x == c.place.x && r.y == c.place.y && r.w == c.place.w && r.h == c.place.h)
        << c.w << "x" << c.h << " -> " << r.x << "," << r.y << " " << r.w << "x" << r.h;
    EXPECT_EQ(wholeScale(r), c.wholeScale) << c.w << "x" << c.h;
  }
}

// The first window: the largest whole multiple of the picture that the desktop's usable
// area holds with a title bar above it.
TEST(WindowMapping, FirstWindowIsTheLargestWholeMultipleThatFits) {
  const struct {
    int w, h, scale;
  } cases[] = {{1280, 1024, 2}, {1280, 800, 1},  {1920, 1080, 2}, {1920, 1200, 2}, {2560, 1440, 3},
               {3840, 2160, 5}, {1366, 768, 1},  {1279, 1024, 1}, {600, 300, 1},   {0, 0, 1}};
  for (const auto& c : cases) EXPECT_EQ(firstWindowScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

TEST(WindowMapping, KeysOfTheWindowItself) {
  EXPECT_EQ(windowKey(SDLK_F9, KMOD_NONE), WindowKey::toggleNight);
  EXPECT_EQ(windowKey(SDLK_F11, KMOD_NONE), WindowKey::toggleFullScreen);
  EXPECT_EQ(windowKey(SDLK_RETURN, KMOD_LALT), WindowKey::toggleFullScreen);
  EXPECT_EQ(windowKey(SDLK_RETURN, KMOD_NONE), WindowKey::none);  // the program's RETURN
  EXPECT_EQ(windowKey(SDLK_F8, KMOD_NONE), WindowKey::none);
}

// A 640 x 400 picture, white, with the given dot rows and columns black.
std::vector<std::uint8_t> whitePicture() { return std::vector<std::uint8_t>(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3, 255); }
void setDot(std::vector<std::uint8_t>& rgb, int x, int y, std::uint8_t v) {
  std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * kScreenWidth + x) * 3;
  p[0] = p[1] = p[2] = v;
}

TEST(PictureScaler, AWholeScaleRepeatsEveryPixel) {
  std::vector<std::uint8_t> rgb = whitePicture();
  for (int i = 0; i < 400; ++i) setDot(rgb, (i * 37) % 640, i, static_cast<std::uint8_t>(i));
  PictureScaler scaler;
  scaler.setSize(1280, 800);
  scaler.update(rgb, 0, 400);
  const auto& out = scaler.picture();
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 1280; ++x)
      ASSERT_EQ(out[(static_cast<std::size_t>(y) * 1280 + x) * 3], rgb[(static_cast<std::size_t>(y / 2) * 640 + x / 2) * 3]) << x << "," << y;
}

// Every single-dot row and column still shows, darker than the white around it, at
// the sizes of half a laptop screen, an odd window and the smallest window: the shown
// pixel that holds the middle of a black dot line is at least a quarter black.
TEST(PictureScaler, NoDotRowOrColumnIsDroppedDownToHalfSize) {
  for (const auto& [w, h] : {std::pair{614, 384}, std::pair{877, 548}, std::pair{320, 200}}) {
    PictureScaler scaler;
    scaler.setSize(w, h);
    for (int phase = 0; phase < 4; ++phase) {
      std::vector<std::uint8_t> rgb = whitePicture();
      for (int y = phase; y < 400; y += 4)
        for (int x = 0; x < 640; ++x) setDot(rgb, x, y, 0);
      scaler.update(rgb, 0, 400);
      for (int y = phase; y < 400; y += 4) {
        const int oy = static_cast<int>((y + 0.5) * h / 400);
        ASSERT_LE(scaler.picture()[(static_cast<std::size_t>(oy) * w + w / 2) * 3], 191) << "dot row " << y << " at " << w << "x" << h;
      }
      rgb = whitePicture();
      for (int x = phase; x < 640; x += 4)
        for (int y = 0; y < 400; ++y) setDot(rgb, x, y, 0);
      scaler.update(rgb, 0, 400);
      for (int x = phase; x < 640; x += 4) {
        const int ox = static_cast<int>((x + 0.5) * w / 640);
        ASSERT_LE(scaler.picture()[(static_cast<std::size_t>(h / 2) * w + ox) * 3], 191) << "dot column " << x << " at " << w << "x" << h;
      }
    }
  }
}

TEST(PictureScaler, ScalingSomeRowsAgainGivesTheWholePicture) {
  std::vector<std::uint8_t> rgb = whitePicture();
  PictureScaler part, whole;
  part.setSize(683, 427);
  whole.setSize(683, 427);
  part.update(rgb, 0, 400);
  for (int i = 0; i < 640; ++i) setDot(rgb, i, 17 + (i % 40), static_cast<std::uint8_t>(i));
  const PictureScaler::Rows rows = part.update(rgb, 16, 64);
  EXPECT_LE(rows.first, 17 * 427 / 400);
  EXPECT_GE(rows.last, 57 * 427 / 400);
  whole.update(rgb, 0, 400);
  EXPECT_TRUE(part.picture() == whole.picture());
  // A few dots of one text row (the seconds of the clock): only the columns about them.
  for (int y = 100; y < 110; ++y)
    for (int x = 500; x < 510; ++x) setDot(rgb, x, y, 0);
  const PictureScaler::Rows dots = part.update(rgb, 96, 112);
  EXPECT_LE(dots.left, 500 * 683 / 640);
  EXPECT_GE(dots.right, 510 * 683 / 640);
  EXPECT_LT(dots.right - dots.left, 20);
  EXPECT_EQ(part.update(rgb, 96, 112).last, 0) << "nothing changed";
  PictureScaler fresh;
  fresh.setSize(683, 427);
  fresh.update(rgb, 0, 400);
  EXPECT_TRUE(part.picture() == fresh.picture());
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

  // Every press (and auto-repeat) is followed by its release at once; a key-up adds nothing.
  const std::vector<std::uint8_t> expected = {0x10, 0x90, 0x3D, 0xBD, 0x19, 0x99, 0x19, 0x99, 0x1C, 0x9C};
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

// A tap reaches the program as one press and its release, whatever the number of reads
// before the key goes up: a list moves by exactly one row.
TEST(WindowFrontEnd, ATapIsSeenByExactlyOneRead) {
  auto window = testWindow();
  REQUIRE_WINDOW(window);
  Console console(window.get());
  console.requestScreen(3);
  window->refresh(console);
  push(SDL_KEYDOWN, SDLK_DOWN);
  std::vector<std::uint8_t> reads;
  for (int i = 0; i < 4; ++i) reads.push_back(console.latestKeyCode());
  push(SDL_KEYUP, SDLK_DOWN);
  reads.push_back(console.latestKeyCode());
  EXPECT_EQ(reads, (std::vector<std::uint8_t>{0x3D, 0xBD, 0xBD, 0xBD, 0xBD}));
}

// The picture as presented at dot (x, y) of the 640 x 400 screen.
Rgb shownDot(SDL_Window* w, int x, int y) {
  SDL_Renderer* renderer = SDL_GetRenderer(w);
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer, &ow, &oh);
  const SDL_Rect place = screenPlacement(ow, oh);
  const int scale = std::max(1, wholeScale(place));
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(ow) * oh * 3);
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, pixels.data(), ow * 3) != 0) return Rgb{1, 2, 3};
  const std::size_t i = (static_cast<std::size_t>(place.y + y * scale) * ow + place.x + x * scale) * 3;
  return Rgb{pixels[i], pixels[i + 1], pixels[i + 2]};
}

// F9 turns night colours on and off, F11 and Alt+Enter full screen; the program sees
// none of these keys.
TEST(WindowFrontEnd, WindowKeysToggleNightAndFullScreen) {
  for (const bool startAtNight : {false, true}) {
    auto window = makeWindowFrontEnd(WindowSettings{.night = startAtNight});
    REQUIRE_WINDOW(window);
    Console console(window.get());
    console.requestScreen(3);
    console.gfxSelectPages(0, 0);
    console.setPalette(1, 0x900);  // the disc's green
    for (int y = 288; y < 304; ++y) console.gfxLine(0, static_cast<float>(y), 639, static_cast<float>(y), 1);
    // A red label over it: the cross-bar of 'A' is dot row 9 of its cell, dots 1 to 6.
    console.setCursor(19, 1);
    console.setTextColour(4);
    console.writeText("A");
    window->refresh(console);
    SDL_Window* w = openWindow();
    const Rgb day{0, 153, 0}, night = tinted(day, Tint::night);
    const Rgb dayLabel{255, 0, 0}, nightLabel = tintedText(dayLabel, Tint::night);
    EXPECT_EQ(shownDot(w, 100, 300), startAtNight ? night : day);
    EXPECT_EQ(shownDot(w, 1, 297), startAtNight ? nightLabel : dayLabel);
    push(SDL_KEYDOWN, SDLK_F9);
    window->refresh(console);
    window->refresh(console);
    EXPECT_EQ(shownDot(w, 100, 300), startAtNight ? day : night);
    EXPECT_EQ(shownDot(w, 1, 297), startAtNight ? dayLabel : nightLabel);

    const bool fullAtStart = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0;
    push(SDL_KEYDOWN, SDLK_F11);
    window->refresh(console);
    EXPECT_NE((SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0, fullAtStart);
    push(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
    window->refresh(console);
    EXPECT_EQ((SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0, fullAtStart);
    EXPECT_TRUE(console.keyboard().pendingEvents.empty());
    EXPECT_EQ(console.takeTypeAhead(), -1);
    window->close();
  }
}

// A hold shows the screen and waits; a key ends it early and is still there for the
// next read.
TEST(WindowFrontEnd, AKeyEndsAHoldAndStaysQueued) {
  auto window = testWindow();
  REQUIRE_WINDOW(window);
  Console console(window.get());
  console.requestScreen(3);
  console.setTextColour(6);
  console.writeText(sj("━"));
  window->hold(console, std::chrono::milliseconds(30));
  EXPECT_EQ(shownDot(openWindow(), 5, 7), (Rgb{255, 255, 0}));  // shown by the hold itself

  std::thread typist([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    push(SDL_KEYDOWN, SDLK_ESCAPE);
  });
  const auto start = std::chrono::steady_clock::now();
  window->hold(console, std::chrono::seconds(30));
  typist.join();
  // Far less than the 30 s asked for: the key ended it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  EXPECT_EQ(console.latestKeyCode(), scan::esc);
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Starts the built kov in `dir` with `env` set (a null value unsets it), its standard
// output and error going to files there.
pid_t startKov(const std::filesystem::path& dir, const std::vector<std::pair<const char*, const char*>>& env,
               const std::vector<const char*>& args) {
  const std::string kov = std::string(KOV_BINARY_DIR) + "/kov";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    for (const auto& [name, value] : env) value ? setenv(name, value, 1) : unsetenv(name);
    setenv("KOV", dir.c_str(), 1);
    if (!freopen("out.txt", "w", stdout) || !freopen("err.txt", "w", stderr)) _exit(127);
    std::vector<char*> argv{const_cast<char*>("kov")};
    for (const char* a : args) argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    execv(kov.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

std::filesystem::path freshDir(const char* name) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Asked for a window where none can be opened: one line that says so, status 1, and no
// word from the libraries.
TEST(WindowFrontEnd, NoDisplayEndsWithOneLine) {
  if (!std::filesystem::exists(std::string(KOV_BINARY_DIR) + "/kov")) GTEST_SKIP() << "kov is not built";
  for (const char* display : {static_cast<const char*>(nullptr), ":999"}) {
    const std::filesystem::path dir = freshDir("kov-no-display");
    const pid_t pid = startKov(dir,
                               {{"KOV_SCREEN", "window"}, {"DISPLAY", display}, {"WAYLAND_DISPLAY", nullptr},
                                {"SDL_VIDEODRIVER", nullptr}, {"XAUTHORITY", "/nonexistent"},
                                // libdbus, which SDL opens, keeps memory until the process ends
                                {"ASAN_OPTIONS", "detect_leaks=0"}},
                               {"-n"});
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = fileText(dir / "err.txt");
    EXPECT_EQ(err.rfind("kov: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("window"), std::string::npos) << err;
    EXPECT_EQ(fileText(dir / "out.txt"), "");
  }
}

// The built program in a window of the dummy video driver: it runs until it is told to
// end, and a SIGTERM (which SDL turns into a quit request) ends it in order. The option
// error written before the window came up is on standard output after the end.
TEST(WindowFrontEnd, ProgramRunsInTheWindowAndEndsInOrder) {
  const std::string kov = std::string(KOV_BINARY_DIR) + "/kov";
  if (!std::filesystem::exists(kov)) GTEST_SKIP() << "kov is not built";
  const std::filesystem::path dir = freshDir("kov-window-test");
  const pid_t pid = startKov(dir, {{"SDL_VIDEODRIVER", "dummy"}, {"KOV_SCREEN", "window"}}, {"-x", "-n"});
  ASSERT_GT(pid, 0);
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
  EXPECT_EQ(fileText(dir / "out.txt"), "パラメーターがちがいます．\n");
}

}  // namespace
}  // namespace kov
