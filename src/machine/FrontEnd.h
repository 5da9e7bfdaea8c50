#pragma once
// What shows the emulated console to a person and feeds it keys: the terminal, the
// window, or the scripted platform of the tests.
#include <chrono>

namespace kov {

class Console;

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // The graphics screen is requested: take over the display (alternate screen, window).
  // Called again on later requests; only the first one matters.
  virtual void openScreen(Console& console) = 0;
  // Whether colour mode 3 (the 4096-colour palette) can be shown.
  virtual bool hasColourMode3() const { return true; }
  // Whether a person can press keys here; false where the screen is only watched.
  virtual bool takesKeys() const { return true; }
  // Shows what changed, waits for the next display refresh and delivers the key events
  // that arrived (Console::keyEvent, typed, trapKeyStruck). Called by every read of the
  // latest key code.
  virtual void refresh(Console& console) = 0;
  // Shows the screen now and keeps it up for about `duration` so that a person can read
  // it (the title, a message); a key press ends the wait early and stays queued for the
  // next read. The default only refreshes.
  virtual void hold(Console& console, std::chrono::milliseconds duration) {
    (void)duration;
    refresh(console);
  }
  // Night colours on or off, as the front end's own night key does (F9), for a press of
  // it that came from elsewhere (the browser view's page). The default has no night colours.
  virtual void toggleNight() {}
  // A descriptor that, when it becomes readable, ends the front end's waits early (the
  // browser view's: a new viewer waits for its first picture, a page sent a key); the one
  // that wakes on it empties it. The default does not wait on it.
  virtual void alsoWakeOn(int descriptor) { (void)descriptor; }
  // Gives the display back (normal screen, window closed). Safe to call twice.
  virtual void close() = 0;
};

}  // namespace kov
