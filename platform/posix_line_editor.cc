// LineEditor on POSIX systems: libedit's readline interface, a key at a
// time through rl_callback_read_char. The interface holds one line for the
// whole process, so one editor lives at a time.
#include <editline/readline.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/line_editor.h"

namespace sobesednik {
namespace {

// The lines typed in a run that Up and Down go through, at most.
constexpr int kRememberedLines = 1000;

bool TerminalMovesItsCursor() {
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

// libedit reads and draws the characters of the locale's character type.
bool CharactersAreUtf8() {
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return true;
  return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr &&
         std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// The columns UTF-8 text takes on the terminal; a character cut short at
// the end takes none.
size_t Columns(const char* text, size_t size) {
  size_t columns = 0;
  std::mbstate_t state{};
  while (size > 0) {
    wchar_t c = 0;
    const size_t length = std::mbrtowc(&c, text, size, &state);
    if (length == static_cast<size_t>(-2)) break;
    if (length == 0 || length > size) {
      // A byte that is no character (or a NUL): one column, as a stand-in.
      state = {};
      ++columns, ++text, --size;
      continue;
    }
    const int width = ::wcwidth(c);
    columns += width > 0 ? static_cast<size_t>(width) : 0;
    text += length;
    size -= length;
  }
  return columns;
}

class EditlineLineEditor;
EditlineLineEditor* open_editor = nullptr;

class EditlineLineEditor final : public LineEditor {
 public:
  EditlineLineEditor(int in_fd, FILE* in, FILE* out, std::string prompt)
      : in_fd_(in_fd), out_(out), prompt_(std::move(prompt)) {
    open_editor = this;
    rl_instream = in;
    rl_outstream = out;
    rl_readline_name = "sobesednik";
    // Tab is a character of the phrase; nothing is completed.
    rl_inhibit_completion = 1;
    // A fresh editor, with an empty history, on these streams.
    rl_initialize();
    using_history();
    stifle_history(kRememberedLines);
    Install();
  }

  ~EditlineLineEditor() override {
    if (!input_ended_) {
      Erase();
      rl_callback_handler_remove();
    }
    // The streams stay open: libedit keeps them until the next editor's
    // rl_initialize, which gives their terminal back once more.
    open_editor = nullptr;
  }

  void ReadKeys(std::vector<std::string>* lines, bool* ended) override {
    *ended = input_ended_;
    lines_ = lines;
    while (!input_ended_) {
      pollfd fd{in_fd_, POLLIN, 0};
      if (::poll(&fd, 1, 0) <= 0) break;  // nothing waits; a failure comes back at the next wait
      if ((fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        // The terminal is gone.
        Remove();
        break;
      }
      line_ended_ = false;
      rl_callback_read_char();
      line_begun_ = false;
      // A line ended: the next is edited at once, so that keys typed before
      // the program has answered are the editor's, never echoed as they are.
      if (line_ended_) Install();
    }
    *ended = input_ended_;
    lines_ = nullptr;
  }

  void WriteAbove(const std::function<void()>& write) override {
    if (input_ended_) {
      write();
      return;
    }
    Erase();
    write();
    rl_forced_update_display();
  }

 private:
  void Install() {
    rl_callback_handler_install(prompt_.c_str(), &LineEnded);
    line_begun_ = true;
  }

  void Remove() {
    input_ended_ = true;
    rl_callback_handler_remove();
  }

  // Takes the prompt and the line off the screen: back to the row the prompt
  // starts on, and the screen cleared from there.
  void Erase() {
    int rows = 0, columns = 0;
    rl_get_screen_size(&rows, &columns);
    size_t at = Columns(prompt_.data(), prompt_.size());
    // libedit brings rl_point and rl_line_buffer up to date after each key
    // it reads, and not when a line begins.
    if (!line_begun_ && rl_line_buffer != nullptr && rl_point > 0) {
      const size_t point = static_cast<size_t>(rl_point);
      at += Columns(rl_line_buffer, ::strnlen(rl_line_buffer, point));
    }
    const size_t up = columns > 0 ? at / static_cast<size_t>(columns) : 0;
    std::fputs("\r", out_);
    if (up > 0) std::fprintf(out_, "\x1b[%zuA", up);
    std::fputs("\x1b[J", out_);
    std::fflush(out_);
  }

  // libedit's call when a line ended (`line` is the line, which the callee
  // frees) or the input did (`line` is null).
  static void LineEnded(char* line) {
    EditlineLineEditor* editor = open_editor;
    if (line == nullptr) {
      // The prompt goes with the input, the mark of the key that ended it too.
      if (editor != nullptr) {
        editor->Erase();
        editor->Remove();
      }
      return;
    }
    if (editor != nullptr && editor->lines_ != nullptr) {
      if (*line != '\0') add_history(line);
      editor->lines_->push_back(line);
      editor->line_ended_ = true;
    }
    std::free(line);
  }

  int in_fd_;
  FILE* out_;
  std::string prompt_;
  std::vector<std::string>* lines_ = nullptr;  // where ReadKeys puts the lines
  bool line_ended_ = false;
  bool line_begun_ = true;  // no key has been read into the line yet
  bool input_ended_ = false;
};

}  // namespace

std::unique_ptr<LineEditor> OpenLineEditor(int in_fd, int out_fd, const std::string& prompt) {
  if (open_editor != nullptr || !::isatty(in_fd) || !::isatty(out_fd) ||
      !TerminalMovesItsCursor() || !CharactersAreUtf8()) {
    return nullptr;
  }
  const int in_copy = ::dup(in_fd), out_copy = ::dup(out_fd);
  FILE* in = in_copy < 0 ? nullptr : ::fdopen(in_copy, "r");
  FILE* out = out_copy < 0 ? nullptr : ::fdopen(out_copy, "w");
  if (in == nullptr || out == nullptr) {
    if (in != nullptr) std::fclose(in);
    if (out != nullptr) std::fclose(out);
    if (in == nullptr && in_copy >= 0) ::close(in_copy);
    if (out == nullptr && out_copy >= 0) ::close(out_copy);
    return nullptr;
  }
  return std::make_unique<EditlineLineEditor>(in_fd, in, out, prompt);
}

}  // namespace sobesednik
