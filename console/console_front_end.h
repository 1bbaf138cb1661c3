// ConsoleFrontEnd: the conversation in a terminal or a pipe.
//
// Phrases come from standard input in UTF-8, one per line; every non-empty
// line is one reply turn. Standard output carries only the program's side of
// the dialogue, each reply and each idle remark on a line of its own, in
// UTF-8; the start-up figure, the prompt, messages and errors go to standard
// error. End of input, or a farewell after its reply, ends the program with
// the dialogue log written, as the window's "Выход" does.
//
// Input lines follow the rules of the window's input field (InputLines): a
// line that is not UTF-8 is refused with a note, what the typed-phrase rule
// drops (characters CP1251 lacks, control characters, escape sequences) is
// dropped, and a line is cut to 255 characters. Nothing printed can drive
// the terminal: replies and messages go out through TerminalText.
//
// When standard input and standard error are a terminal, the line is typed
// in a line editor (platform/line_editor.h: the cursor keys, Home and End,
// Backspace and Delete, Up and Down through the lines typed in this run),
// which shows the prompt; what the console prints while a line is being
// typed (an idle remark, a Cpu\Cpu reply) goes above it. Other input is
// read as it comes.
//
// In the Cpu\Cpu mode the console answers the exchange file instead, as the
// window's exchange timer does: 3 s after start, then at every tick, it reads
// the file, answers its text and writes the reply back, and prints the reply
// once it is written. A typed line makes it answer the exchange at once, as
// the window's "Сказать" does in that mode; the typed text itself is not
// answered.
//
// The time comes from an injected steady clock: Run() waits (InputStream) for
// input or the next due tick, and Step() does the work of one wake-up at the
// clock's reading, so that a test can drive the loop without waiting.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "console/input_lines.h"
#include "engine/conversation.h"
#include "engine/timer_schedule.h"
#include "exchange/exchange_file.h"
#include "exchange/interval.h"
#include "platform/input_stream.h"
#include "platform/line_editor.h"
#include "platform/steady_clock.h"

namespace sobesednik {

// The Cpu\Cpu mode of the console.
struct ConsoleExchange {
  // The exchange path in CP1251, as the exchange editor's path field holds it.
  std::string path = kDefaultExchangePath;
  // The period of the exchange ticks once the file has been read; brought
  // into 1 to 60000 ms.
  int interval_ms = kInitialExchangeInterval;
};

class ConsoleFrontEnd {
 public:
  // The period of the idle tick.
  static constexpr std::chrono::milliseconds kTick{1000};

  // Reads from `in_fd`, writes replies to `out_fd` and messages to `err_fd`;
  // with `exchange`, runs the Cpu\Cpu mode on it. The timers read `clock`,
  // which must outlive the front end.
  ConsoleFrontEnd(Conversation& conversation, SteadyClock& clock, int in_fd, int out_fd, int err_fd,
                  std::optional<ConsoleExchange> exchange = std::nullopt);

  // Runs until end of input or a farewell: Begin(), then Step() at every
  // wake-up of the wait. Returns the process's exit code: 0, or 1 when the
  // dialogue log could not be written at the end. Failures on the way are
  // reported on the error stream and the dialogue goes on.
  int Run();

  // Starts the dialogue: opens the conversation, loads the knowledge (a
  // failure is reported and the load tried again later) and starts the timers
  // at the clock's reading: the idle tick every second, the exchange tick
  // 3 s on.
  void Begin();

  // How long the loop may wait for input before a tick is due; zero when one
  // is due already (or before Begin). Cannot fail.
  std::chrono::milliseconds TimeUntilDue();

  // One wake-up of the loop: reads and answers the input when `input_ready`,
  // then runs once each tick that is due at the clock's reading. Returns the
  // exit code when the program is to end (end of input, a farewell, input
  // that cannot be read), as Run() does; failures on the way are reported.
  std::optional<int> Step(bool input_ready);

 private:
  void Start();
  // The start-up load: shows the learned-phrase figure, or returns why not.
  Status LoadKnowledge();
  // Reads what standard input has and answers its complete lines; returns
  // the exit code when the program is to end.
  std::optional<int> ReadInput();
  // One line of input; returns true when the program is to end. A line the
  // window's input field could not hold is refused with a note.
  bool Answer(const InputLine& line);
  // After a turn that succeeded: prints its reply; returns true when the
  // program is to end.
  bool FinishTurn(const TurnResult& result);
  void Tick();
  // One tick of the exchange timer; returns true when the program is to end.
  bool ExchangeTick();
  // Writes the dialogue log; returns false (after reporting) on failure.
  bool Exit();
  void Report(const Status& status);
  // A failure of a tick: reported unless it is `*last`, the failure of the
  // same timer reported last and not followed by a success.
  void ReportTick(const Status& status, std::string* last);
  // Reads the lines the line editor has and answers them; returns the exit
  // code when the program is to end.
  std::optional<int> ReadEditedLines();
  void Say(const std::string& cp1251_line);
  void Note(const std::string& utf8_text);
  // Writes `text` to `fd`, above the line being edited, if there is one.
  void Write(int fd, const std::string& text);
  // Shows the prompt where no line editor does, and lets the input stream
  // read on.
  void Prompt();

  Conversation& conversation_;
  SteadyClock& clock_;
  int in_fd_, out_fd_, err_fd_;
  std::unique_ptr<InputStream> input_stream_;  // standard input, waited for
  std::unique_ptr<LineEditor> editor_;         // on a terminal: the line being typed
  std::optional<ConsoleExchange> exchange_;
  bool interactive_ = false;
  bool loaded_ = false;           // the start-up load has succeeded
  std::string idle_failure_;      // the idle failure last reported, until a tick succeeds
  std::string exchange_failure_;  // the same for the exchange ticks
  InputLines input_;              // standard input, cut into lines
  bool told_cut_ = false;         // a cut line has been noted
  TimerSchedule idle_timer_{kTick};
  TimerSchedule exchange_timer_{std::chrono::milliseconds(kFirstExchangeTick)};  // Cpu\Cpu only
};

}  // namespace sobesednik
