// Conversation: the conversation engine behind every front end.
//
// It holds the turn's memory, the dialogue view, the transcript, the built-in
// word lists, the scratch lists and the dialogue mode, and runs the reply
// turn, the idle-remark tick, the start-up loads and the exit log. A front end
// (the window, the console, the exchange) owns the input field, the timers
// and the presentation of errors: it calls these operations from its handlers
// and shows what they return. A failing operation stops where it failed, keeps
// what it did before, and returns one Status with the message to show.
#pragma once

#include <string>
#include <string_view>

#include "engine/clock.h"
#include "engine/dialogue_view.h"
#include "engine/random.h"
#include "engine/turn_memory.h"
#include "knowledge/knowledge_folder.h"
#include "knowledge/line_list.h"
#include "platform/status.h"

namespace sobesednik {

// Why an exchange path inside the knowledge folder is refused.
inline constexpr const char* kKnowledgeExchangeReason = "it is a file of the knowledge folder";

enum class DialogueMode { kCpuUser, kCpuCpu };

// What a reply turn asks of its front end.
struct TurnResult {
  bool ran = false;          // false: the phrase was empty and nothing happened
  bool clear_input = false;  // the turn ended normally: empty the input field
  bool farewell = false;     // the phrase was a farewell: start the farewell
};

class Conversation {
 public:
  // `folder` and `clock` must outlive the conversation.
  Conversation(KnowledgeFolder& folder, Clock& clock);

  Conversation(const Conversation&) = delete;
  Conversation& operator=(const Conversation&) = delete;

  // Opens the conversation, as the window does at its creation and the
  // console at its start: loads the association file, then sets the colour codes
  // to 2 (user) and 3 (program). On failure returns "Cannot open file
  // Base\Words.dat" and leaves the codes at 0.
  Status Open();

  // The start-up load: loads the association file and gives the
  // learned-phrase figure (its line count less one). On failure returns
  // "Cannot open file Base\Words.Dat"; the front end tries again later.
  Status StartupLoad(int* learned_figure);

  // One reply turn on `input`, the text of the input field (in the Cpu\Cpu
  // mode the exchange buffer is answered instead). The phrase is made one
  // line; an empty one ends the turn with no effect and result->ran false.
  // A failure stops the turn at the failing load or save and returns its
  // message; result->clear_input then stays false.
  //
  // Once the transcript holds kTranscriptBlockLines lines, or its first line
  // is kTranscriptBlockMs old, the turn ends by writing it to the dialogue
  // log as a block of its own, and it begins afresh. When that write fails
  // the turn has still been made (*result says so, clear_input true) and its
  // message is returned; the transcript is kept and written at a later turn.
  Status RunTurn(std::string_view input, TurnResult* result);

  // One tick of the one-second idle timer. After 60 to 90 silent ticks it
  // draws a remark from the pause pool and adds it to the dialogue view, and
  // sets *remarked (when not null). On failure returns "Cannot open file
  // Base\Pause.Dat", adds nothing and keeps counting.
  Status IdleTick(bool* remarked);

  // "Новый диалог": empties the dialogue view and the transcript. The turn's
  // memory stays. Cannot fail.
  void NewDialogue();

  // Removes the last line of the dialogue view only. Cannot fail.
  void UndoLastLine();

  // The mode commands: a teal service line in the dialogue view (Cpu\User adds
  // an empty line after it) and the mode switched. Cannot fail.
  void ChooseCpuUser();
  void ChooseCpuCpu();

  // Reads the exchange file at the exchange path into the exchange buffer,
  // as the phrase the input field would hold (its line breaks made blanks,
  // see OneLine, then TypedPhraseFromCp1251) ended by CR LF. On failure
  // returns "Cannot open file <path>" with the reason and the buffer keeps
  // its text. A path that names a file of the knowledge folder
  // is never read (nor written by a turn, which fails with "Cannot create
  // file <path>"): the reason is kKnowledgeExchangeReason.
  Status ReadExchange();

  // The exit log: appends the dated log block with the transcript, that is
  // what earlier blocks have not written, to "Base\Log.Dornel" (see
  // AppendLogBlock). On failure returns the load's or save's message and the
  // log keeps its old content.
  Status AppendExitLog();

  // The bounds of one stretch of the transcript (see RunTurn).
  static constexpr int kTranscriptBlockLines = 10'000;
  static constexpr uint64_t kTranscriptBlockMs = 60 * 60 * 1000;

  // Text colours: the codes of the user's and the program's lines.
  void SetUserColourCode(uint8_t code) { memory_.user_colour_code = code; }
  void SetCpuColourCode(uint8_t code) { memory_.cpu_colour_code = code; }

  DialogueMode mode() const { return mode_; }
  // The path field of the exchange editor, CP1251, as the user typed it.
  void SetExchangePath(std::string path) { exchange_path_ = std::move(path); }
  const std::string& exchange_path() const { return exchange_path_; }
  // The exchange buffer: the text last read from, or written to, the
  // exchange; before either, the insult list's text (the list itself stays).
  const std::string& exchange_buffer() const { return exchange_buffer_; }

  const TurnMemory& memory() const { return memory_; }
  DialogueView& dialogue_view() { return dialogue_view_; }
  const DialogueView& dialogue_view() const { return dialogue_view_; }
  // The transcript: both sides of the dialogue with their speaker prefixes.
  const LineList& transcript() const { return transcript_; }

 private:
  // The decisions of a turn, up to the reply in memory_.current_reply.
  Status Decide(const std::string& display);
  // Whether the exchange path names a file of the knowledge folder.
  bool ExchangeIsKnowledge() const;
  // The question or statement reply, with the learning that follows it.
  Status AnswerFromPools(const std::string& display);
  // Shows the phrase and the reply, passes the reply on, updates the state.
  Status Output(const std::string& display, TurnResult* result);
  // Whether a key of `keys` (from line 1 on) is found in the upper phrase.
  bool FoundIn(const LineList& keys);
  // Whether the upper phrase equals a line of the farewell list.
  bool IsFarewell();
  // Writes the transcript as a log block when it has reached its bounds.
  Status WriteTranscriptIfDue();

  KnowledgeFolder& folder_;
  Clock& clock_;
  Random random_;
  TurnMemory memory_;
  DialogueMode mode_ = DialogueMode::kCpuUser;
  std::string exchange_path_;
  std::string exchange_buffer_;

  DialogueView dialogue_view_;
  // The lines of the file a step loads, changes and saves: the association
  // file, the repeat, insult, long-phrase and pause pools, the dialogue log.
  LineList file_lines_;
  // The question or statement pool a turn draws its reply from and learns into.
  LineList reply_pool_lines_;
  // Both sides of the dialogue since the last log block, with their prefixes.
  LineList transcript_;
  uint64_t transcript_began_ = 0;  // monotonic time of the transcript's first line
  // The built-in word lists, each with a heading on line 0. The insult words'
  // text is also the exchange buffer's content until the first exchange.
  const LineList insult_words_;
  const LineList farewells_;    // a phrase equal to one closes the program after its reply
  const LineList topic_words_;  // a phrase holding one draws from no pool and teaches nothing
};

}  // namespace sobesednik
