// ConsoleFrontEnd: reading lines with a time limit (InputStream) so that the
// one-second idle tick, and in the Cpu\Cpu mode the exchange tick, run while
// the user is silent.
#include "console/console_front_end.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "engine/texts.h"
#include "engine/typed_phrase.h"
#include "platform/standard_streams.h"
#include "text/cp1251.h"
#include "text/terminal_text.h"

namespace sobesednik {
namespace {

using Milliseconds = TimerSchedule::Ms;

// What stands before the line a user types on a terminal.
constexpr char kPrompt[] = "> ";

// What standard error says of a line the window's input field could not hold.
constexpr char kInvalidLineNote[] = "Строка не в кодировке UTF-8, она не принята\n";
// The note of a line cut to the longest phrase.
std::string CutLineNote() {
  return "Строка длиннее " + std::to_string(kLongestTypedPhrase) + " знаков, остальное отброшено\n";
}

}  // namespace

ConsoleFrontEnd::ConsoleFrontEnd(Conversation& conversation, SteadyClock& clock, int in_fd,
                                 int out_fd, int err_fd, std::optional<ConsoleExchange> exchange)
    : conversation_(conversation),
      clock_(clock),
      in_fd_(in_fd),
      out_fd_(out_fd),
      err_fd_(err_fd),
      input_stream_(OpenInputStream(in_fd)),
      exchange_(std::move(exchange)) {
  if (exchange_) exchange_->interval_ms = ClampInterval(exchange_->interval_ms);
}

void ConsoleFrontEnd::Report(const Status& status) {
  Note(TerminalTextOfCp1251(status.MessageWithReason()) + "\n");
}

void ConsoleFrontEnd::ReportTick(const Status& status, std::string* last) {
  // The same failure comes back at every tick until the tick succeeds:
  // report it once.
  if (status.MessageWithReason() != *last) Report(status);
  *last = status.MessageWithReason();
}

void ConsoleFrontEnd::Write(int fd, const std::string& text) {
  if (editor_) {
    editor_->WriteAbove([&] { WriteStandardStream(fd, text); });
  } else {
    WriteStandardStream(fd, text);
  }
}

void ConsoleFrontEnd::Say(const std::string& cp1251_line) {
  Write(out_fd_, TerminalTextOfCp1251(cp1251_line) + "\n");
}

void ConsoleFrontEnd::Note(const std::string& utf8_text) { Write(err_fd_, utf8_text); }

void ConsoleFrontEnd::Prompt() {
  if (interactive_ && !editor_) Note(kPrompt);
  input_stream_->ExpectInput();
}

void ConsoleFrontEnd::Start() {
  interactive_ = IsTerminal(in_fd_);
  if (interactive_) editor_ = OpenLineEditor(in_fd_, err_fd_, kPrompt);
  if (Status s = conversation_.Open(); !s.ok()) Report(s);
  if (Status s = LoadKnowledge(); !s.ok()) Report(s);
  if (exchange_) {
    conversation_.ChooseCpuCpu();
    conversation_.SetExchangePath(exchange_->path);
    Note("Режим Cpu\\Cpu: файл обмена " + TerminalTextOfCp1251(exchange_->path) + ", интервал " +
         std::to_string(exchange_->interval_ms) + " мс\n");
  }
}

Status ConsoleFrontEnd::LoadKnowledge() {
  int figure = 0;
  if (Status s = conversation_.StartupLoad(&figure); !s.ok()) return s;
  loaded_ = true;
  Note(Cp1251ToUtf8(texts::LearnedFigureLabel()) + std::to_string(figure) + "\n");
  return Status::Ok();
}

bool ConsoleFrontEnd::Answer(const InputLine& line) {
  // What the window's input field could not hold is refused or cut here.
  if (line.invalid) {
    Note(kInvalidLineNote);
    return false;
  }
  if (line.cut && !told_cut_) {
    Note(CutLineNote());
    told_cut_ = true;
  }
  if (line.cp1251.empty()) return false;
  // Like the window's input field, the console takes no phrase until the
  // knowledge has been loaded once.
  if (!loaded_) {
    if (Status s = LoadKnowledge(); !s.ok()) {
      Report(s);
      return false;
    }
  }
  // In the Cpu\Cpu mode the turn answers the exchange and not this line.
  TurnResult result;
  if (Status s = conversation_.RunTurn(line.cp1251, &result); !s.ok()) {
    Report(s);
    // A turn that failed after its reply (writing the transcript to the
    // log) has still spoken.
    if (!result.clear_input) return false;
  }
  return FinishTurn(result);
}

bool ConsoleFrontEnd::FinishTurn(const TurnResult& result) {
  if (!result.ran) return false;
  // In the Cpu\Cpu mode the turn has written this reply to the exchange
  // file by now: it succeeded.
  Say(conversation_.memory().current_reply);
  // The turn has reset the silence count.
  idle_failure_.clear();
  return result.farewell && Exit();
}

void ConsoleFrontEnd::Tick() {
  bool remarked = false;
  const Status s = conversation_.IdleTick(&remarked);
  if (!s.ok()) {
    ReportTick(s, &idle_failure_);
    return;
  }
  if (remarked) {
    idle_failure_.clear();
    Say(conversation_.memory().current_reply);
    Prompt();
  }
}

bool ConsoleFrontEnd::ExchangeTick() {
  // The exchange starts once the knowledge has been loaded, as the window's
  // exchange timer does.
  Status s = loaded_ ? Status::Ok() : LoadKnowledge();
  if (s.ok()) s = conversation_.ReadExchange();
  if (!s.ok()) {
    // Read failures leave the period as it is: 3 s until the first read.
    ReportTick(s, &exchange_failure_);
    exchange_timer_.Advance(clock_.SteadyNow());
    return false;
  }
  exchange_timer_.SetPeriod(clock_.SteadyNow(), Milliseconds(exchange_->interval_ms));
  TurnResult result;
  if (Status turn = conversation_.RunTurn({}, &result); !turn.ok()) {
    ReportTick(turn, &exchange_failure_);
    if (!result.clear_input) return false;
  } else {
    exchange_failure_.clear();
  }
  if (!result.ran) return false;  // an empty exchange file
  const bool end = FinishTurn(result);
  if (!end) Prompt();
  return end;
}

bool ConsoleFrontEnd::Exit() {
  if (Status s = conversation_.AppendExitLog(); !s.ok()) {
    Report(s);
    return false;
  }
  return true;
}

std::optional<int> ConsoleFrontEnd::ReadEditedLines() {
  std::vector<std::string> typed;
  bool ended = false;
  editor_->ReadKeys(&typed, &ended);
  for (const std::string& text : typed) {
    std::vector<InputLine> lines;
    input_.Feed(text, &lines);
    input_.Feed("\n", &lines);
    for (const InputLine& line : lines) {
      if (Answer(line)) return 0;
    }
  }
  // The end of input (Ctrl+D) ends the dialogue as the end of a pipe does.
  if (ended) return Exit() ? 0 : 1;
  return std::nullopt;
}

std::optional<int> ConsoleFrontEnd::ReadInput() {
  if (editor_) return ReadEditedLines();
  char buffer[65536];
  const long n = input_stream_->Read(buffer, sizeof buffer);
  if (n < 0) {
    if (errno == EINTR || errno == EAGAIN) return std::nullopt;
    return Exit() ? 0 : 1;
  }
  if (n == 0) {
    // End of input: a last line without its line break still counts.
    if (const std::optional<InputLine> last = input_.Finish(); last && Answer(*last)) return 0;
    return Exit() ? 0 : 1;
  }
  std::vector<InputLine> lines;
  input_.Feed(std::string_view(buffer, static_cast<size_t>(n)), &lines);
  for (const InputLine& line : lines) {
    if (Answer(line)) return 0;
    Prompt();
  }
  // A line still coming is read on.
  if (lines.empty()) input_stream_->ExpectInput();
  return std::nullopt;
}

void ConsoleFrontEnd::Begin() {
  Start();
  Prompt();
  const Milliseconds start = clock_.SteadyNow();
  idle_timer_.Start(start);
  if (exchange_) exchange_timer_.Start(start);
}

std::chrono::milliseconds ConsoleFrontEnd::TimeUntilDue() {
  Milliseconds due = idle_timer_.due().value_or(Milliseconds(0));
  if (exchange_timer_.running()) due = std::min(due, *exchange_timer_.due());
  return std::max(due - clock_.SteadyNow(), Milliseconds(0));
}

std::optional<int> ConsoleFrontEnd::Step(bool input_ready) {
  if (input_ready) {
    if (const std::optional<int> code = ReadInput()) return code;
  }
  if (idle_timer_.IsDue(clock_.SteadyNow())) {
    Tick();
    idle_timer_.Advance(clock_.SteadyNow());
  }
  if (exchange_timer_.IsDue(clock_.SteadyNow()) && ExchangeTick()) return 0;
  return std::nullopt;
}

int ConsoleFrontEnd::Run() {
  Begin();
  for (;;) {
    // The clock reads whole milliseconds and the wait lasts at least its
    // timeout, so the loop never wakes just before a tick and spins.
    const int ready = input_stream_->Wait(TimeUntilDue());
    if (ready < 0 && errno != EINTR) return Exit() ? 0 : 1;
    if (const std::optional<int> code = Step(ready > 0)) return *code;
  }
}

}  // namespace sobesednik
