// LineEditor: the line being typed on a terminal, edited as it is typed:
// the cursor keys, Home and End, Backspace and Delete inside the line, Up
// and Down through the lines typed before in this run. It reads a key at a
// time whenever the console's loop finds input waiting (InputStream), so
// the loop's timers keep running while a line is typed; what the program
// prints meanwhile goes above the line, which is drawn again below it.
//
// On POSIX systems it is libedit's readline interface, used through its
// callback calls. Windows has none: its console edits the line itself.
// Input that is not a terminal needs none and is read as it comes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sobesednik {

class LineEditor {
 public:
  // Gives the terminal back in the state it was found in.
  virtual ~LineEditor() = default;

  // Reads the keys the terminal has, waiting for none but the rest of a key
  // begun; appends each line ended with Enter to *lines as typed (UTF-8,
  // without its line break) and keeps it for Up and Down. Sets *ended when
  // the input ended: Ctrl+D on an empty line, or the terminal is gone.
  // Cannot fail.
  virtual void ReadKeys(std::vector<std::string>* lines, bool* ended) = 0;

  // Runs `write`, which prints whole lines on the terminal, with the prompt
  // and the line being typed taken off the screen before and drawn again
  // after, the cursor where it was in the line. Cannot fail.
  virtual void WriteAbove(const std::function<void()>& write) = 0;
};

// A line editor reading the terminal `in_fd` and drawing the line after
// `prompt` on the terminal `out_fd`, or null when either is not a terminal,
// the terminal cannot move its cursor (TERM unset or "dumb") or the system
// has no line editor. The characters typed are UTF-8: a locale whose
// character type is another makes way for C.UTF-8 (LC_CTYPE alone). At most
// one line editor lives at a time.
std::unique_ptr<LineEditor> OpenLineEditor(int in_fd, int out_fd, const std::string& prompt);

}  // namespace sobesednik
