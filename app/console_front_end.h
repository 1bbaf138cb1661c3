// ConsoleFrontEnd: the conversation in a terminal or a pipe.
//
// Phrases come from standard input in UTF-8, one per line; every non-empty
// line is one reply turn. Standard output carries only the program's side of
// the dialogue, each reply and each idle remark on a line of its own, in
// UTF-8; the start-up figure, the prompt, messages and errors go to standard
// error. End of input, or a farewell after its reply, ends the program with
// the dialogue log written, as the window's "Выход" does.
#pragma once

#include "engine/conversation.h"

namespace sobesednik {

class ConsoleFrontEnd {
 public:
  // Reads from `in_fd`, writes replies to `out_fd` and messages to `err_fd`.
  ConsoleFrontEnd(Conversation& conversation, int in_fd, int out_fd, int err_fd);

  // Runs until end of input or a farewell. Returns the process's exit code:
  // 0, or 1 when the dialogue log could not be written at the end.
  int Run();

 private:
  void Start();
  // The start-up load: shows the learned-phrase figure, or reports why not.
  bool LoadKnowledge();
  // One line of input; returns true when the program is to end.
  bool Answer(std::string_view utf8_line);
  void Tick();
  // Writes the dialogue log; returns false (after reporting) on failure.
  bool Exit();
  void Report(const Status& status);
  void Say(const std::string& cp1251_line);
  void Note(const std::string& utf8_text);
  void Prompt();

  Conversation& conversation_;
  int in_fd_, out_fd_, err_fd_;
  bool interactive_ = false;
  bool loaded_ = false;            // the start-up load has succeeded
  std::string idle_failure_;       // the idle failure last reported, until a tick succeeds
};

}  // namespace sobesednik
