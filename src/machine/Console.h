#pragma once
// The emulated console: the 80 x 25 Shift-JIS text surface over the two graphics pages,
// the keyboard and the trap key. Every operation is one elementary operation of the
// program: at its start, a struck trap key is served (unless its handler is running).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/EndNotes.h"
#include "machine/Graphics.h"
#include "machine/Keyboard.h"
#include "machine/TextCell.h"

namespace kov {

class FrontEnd;

struct TextSurface {
  TextCell cells[kTextRows][kTextColumns];
  int cursorRow = 1, cursorColumn = 1;  // 1-based
  bool cursorVisible = true;
  bool functionKeyLine = true;
  int colour = 7;                   // current text colour number 0..31
  std::uint64_t generation = 0;     // grows with every change of a cell
};

class Console {
 public:
  // `notes`: where the transcript and the notes for the end go (main's, reported after
  // the end); without one, the console's own, for a console that nothing reports.
  explicit Console(FrontEnd* frontEnd = nullptr, EndNotes* notes = nullptr)
      : frontEnd_(frontEnd), ownNotes_(notes ? nullptr : std::make_unique<EndNotes>()),
        notes_(notes ? *notes : *ownNotes_) {}
  void setFrontEnd(FrontEnd* frontEnd) { frontEnd_ = frontEnd; }
  FrontEnd* frontEnd() const { return frontEnd_; }

  // --- text surface -------------------------------------------------------------
  // Blanks every cell and clears the drawing page; the cursor goes to row 1, column 1.
  void clearScreen();
  void setCursor(int row, int column);
  void hideCursor();
  void setTextColour(int colour);
  // Writes Shift-JIS text at the cursor in the current colour; the cursor follows.
  void writeText(std::string_view sjis);
  // writeText, then a line end (column 1 of the next row; the surface scrolls at row 25).
  void writeLine(std::string_view sjis);
  void setTextSize(int columns, int rows);
  void hideFunctionKeyLine();
  TextCell readTextCell(int row, int column);  // 1-based
  // A host's own line shown over a row for a moment (the browser view's address): the
  // row's cells and `cells` change places; the second call puts the row back.
  void swapTextRow(int row, TextCell (&cells)[kTextColumns]);  // 1-based

  // --- graphics screen ----------------------------------------------------------
  // Requests the graphics screen (screen mode 0) with a colour mode; throws when the
  // colour mode cannot be shown.
  void requestScreen(int colourMode);
  void selectColourMode(int mode);
  void setPalette(int entry, int code);
  void gfxSelectPages(int drawingPage, int displayPage);
  void gfxSetViewport(int x1, int y1, int x2, int y2);
  void gfxSetWindow(float x1, float y1, float x2, float y2);
  void gfxLine(float x1, float y1, float x2, float y2, int colour);
  void gfxLineTo(float x2, float y2, int colour);  // from the current point
  void gfxCircle(float cx, float cy, float r, int colour);
  void gfxPaint(float x, float y, int fillColour, int boundaryColour);
  void gfxGetImage(float x1, float y1, float x2, float y2, GfxImage& image);
  void gfxPutImage(float x, float y, const GfxImage& image);
  // The 8 dots x = 8c .. 8c+7 of dot row y of one bit plane of the drawing page,
  // leftmost dot in bit 7.
  std::uint8_t readPlaneByte(int plane, int y, int c);

  // --- keyboard -----------------------------------------------------------------
  // The code of the most recent key event; lets the front end show the screen and wait
  // for the next display refresh first.
  std::uint8_t latestKeyCode();
  // Shows the screen and keeps it up for about `duration` (a key ends it early and is
  // kept for the next read); the program goes on at once where nothing shows it.
  void showFor(std::chrono::milliseconds duration);
  // One character of the type-ahead buffer, or -1 when it is empty.
  int takeTypeAhead();
  void flushTypeAhead();
  // Trap key: served at the next operation boundary while enabled; disabled while
  // its handler runs.
  void defineTrapKey(std::uint8_t shiftState, std::uint8_t scanCode, std::function<void()> handler);
  void enableTrap();

  // --- for front ends -------------------------------------------------------------
  void keyEvent(std::uint8_t scanCode, bool pressed);
  void typed(std::uint8_t byte);
  // A key struck with a shift state; marks the trap pending when it is the trap key.
  void trapKeyStruck(std::uint8_t shiftState, std::uint8_t scanCode);

  const TextSurface& text() const { return text_; }
  const GraphicsState& graphics() const { return gfx_; }
  const KeyboardState& keyboard() const { return keys_; }
  bool screenOpen() const { return screenOpen_; }
  // Whether keys can come from the front end (no front end: the program is not watched,
  // and nothing is withheld from it).
  bool takesKeys() const;
  // The sink of what stays after the end (machine/EndNotes.h), and its parts as the
  // program's layers use them.
  EndNotes& endOfRun() const { return notes_; }
  // Lines written with writeLine since the last clearing.
  const std::vector<std::string>& transcript() const { return notes_.transcript(); }
  // A line (UTF-8) for standard error once the screen is given back.
  void noteForTheEnd(std::string line) { notes_.add(std::move(line)); }
  const std::vector<std::string>& endNotes() const { return notes_.notes(); }
  void clearEndNotes() { notes_.clearNotes(); }

  // Serves a pending trap key; called at the start of every operation.
  void boundary();

 private:
  void putCell(int row, int column, TextCell cell);
  void advanceLine();
  // Logical -> pixel mapping of the window (or identity within the viewport).
  int pixelX(float x) const;
  int pixelY(float y) const;
  int pixelLength(float r) const;
  void plot(int x, int y, int colour);
  void linePixels(int x0, int y0, int x1, int y1, int colour);
  GfxPage& drawingPage() { return gfx_.pages[gfx_.drawingPage]; }

  FrontEnd* frontEnd_;
  TextSurface text_;
  GraphicsState gfx_;
  KeyboardState keys_;
  bool screenOpen_ = false;
  std::unique_ptr<EndNotes> ownNotes_;
  EndNotes& notes_;
  std::string pendingLine_;

  std::uint8_t trapShift_ = 0, trapScan_ = 0;
  bool trapDefined_ = false, trapEnabled_ = false, trapPending_ = false, inTrap_ = false;
  std::function<void()> trapHandler_;
};

}  // namespace kov
