// Conversation: the reply turn, decision by decision, and the operations
// around it.
#include "engine/conversation.h"

#include "engine/association.h"
#include "engine/dialogue_log.h"
#include "engine/learning_rules.h"
#include "engine/phrase.h"
#include "engine/pools.h"
#include "engine/step_matcher.h"
#include "engine/texts.h"
#include "engine/typed_phrase.h"
#include "engine/word_lists.h"
#include "exchange/exchange_file.h"

namespace sobesednik {
namespace {

// A display phrase of this many characters or more is a long phrase.
constexpr size_t kLongPhrase = 110;

}  // namespace

Conversation::Conversation(KnowledgeFolder& folder, Clock& clock)
    : folder_(folder),
      clock_(clock),
      exchange_path_(kDefaultExchangePath),
      insult_words_(InsultList()),
      farewells_(FarewellList()),
      topic_words_(TopicList()) {
  // Until the first exchange the buffer holds the insult list's text, so a
  // Cpu\Cpu turn before any read answers that and starts the talk.
  exchange_buffer_ = insult_words_.JoinedText();
}

Status Conversation::Open() {
  if (Status s = folder_.Load(texts::kWordsFileAtCreate, &file_lines_); !s.ok()) return s;
  memory_.user_colour_code = 2;
  memory_.cpu_colour_code = 3;
  return Status::Ok();
}

Status Conversation::StartupLoad(int* learned_figure) {
  if (Status s = folder_.Load(texts::kWordsFile, &file_lines_); !s.ok()) return s;
  *learned_figure = LearnedPhraseFigure(file_lines_);
  return Status::Ok();
}

Status Conversation::RunTurn(std::string_view input, TurnResult* result) {
  *result = TurnResult{};
  const std::string phrase =
      OneLine(mode_ == DialogueMode::kCpuCpu ? std::string_view(exchange_buffer_) : input);
  if (phrase.empty()) return Status::Ok();
  result->ran = true;

  random_.Reseed(clock_.UtcMillisecondsOfDay());
  memory_.phrase_upper = phrase;
  UpperCase(memory_.phrase_upper);
  if (!memory_.last_reply_upper.empty()) UpperCase(memory_.last_reply_upper);
  const std::string display = DisplayForm(phrase);

  if (Status s = Decide(display); !s.ok()) return s;
  return Output(display, result);
}

bool Conversation::FoundIn(const LineList& keys) {
  for (int line_index = 1; line_index < keys.Count(); ++line_index) {
    if (StepMatch(keys.Entry(line_index), memory_.phrase_upper)) return true;
  }
  return false;
}

Status Conversation::Decide(const std::string& display) {
  // The repeat test reads the view as it stood before this turn adds to it.
  if (display == dialogue_view_.Line(dialogue_view_.Count() - 2)) {
    return DrawFromPool(folder_, texts::kRepeatPool, file_lines_, random_, &memory_.current_reply);
  }
  if (FoundIn(insult_words_)) {
    return DrawFromPool(folder_, texts::kInsultPool, file_lines_, random_, &memory_.current_reply);
  }
  const bool topic = FoundIn(topic_words_);

  // Four die rolls in six send a long phrase to the long-phrase pool.
  const int32_t roll = random_.Next(6) + 1;
  if (roll != 2 && roll != 6 && display.size() >= kLongPhrase) {
    return DrawFromPool(folder_, texts::kLongPhrasePool, file_lines_, random_,
                        &memory_.current_reply);
  }

  bool answered = false;
  if (Status s = LookupAssociation(folder_, file_lines_, random_, memory_, &answered); !s.ok())
    return s;
  if (answered) return Status::Ok();

  // A topic word keeps the reply as it is: nothing is drawn or learned.
  if (topic) return Status::Ok();
  return AnswerFromPools(display);
}

Status Conversation::AnswerFromPools(const std::string& display) {
  const char* pool = PoolDrawnFor(display);
  if (Status s = DrawFromPool(folder_, pool, reply_pool_lines_, random_, &memory_.current_reply);
      !s.ok()) {
    return s;
  }
  if (!PoolHolds(reply_pool_lines_, display)) {
    // Nothing is learned from a new phrase until the program has replied.
    if (memory_.last_reply.empty()) return Status::Ok();
    const char* target = LearningPoolAfter(memory_.last_reply);
    if (Status s = LearnIntoPool(folder_, target, reply_pool_lines_, display); !s.ok()) return s;
  }
  return LearnAssociation(folder_, file_lines_, display, memory_);
}

Status Conversation::Output(const std::string& display, TurnResult* result) {
  if (transcript_.Count() == 0) transcript_began_ = clock_.MonotonicMilliseconds();
  dialogue_view_.SetColourFromCode(memory_.user_colour_code);
  dialogue_view_.Add(display);
  transcript_.Append(texts::kUserPrefix + display);
  dialogue_view_.SetColourFromCode(memory_.cpu_colour_code);
  dialogue_view_.Add(memory_.current_reply);
  transcript_.Append(texts::kCpuPrefix + memory_.current_reply);

  if (mode_ == DialogueMode::kCpuCpu) {
    exchange_buffer_ = memory_.current_reply + "\r\n";
    if (ExchangeIsKnowledge()) {
      return Status::CannotCreate(exchange_path_).WithReason(kKnowledgeExchangeReason);
    }
    if (Status s = WriteExchangeFile(folder_.fs(), exchange_path_, exchange_buffer_); !s.ok()) {
      return s;
    }
  }

  memory_.last_reply = memory_.current_reply;
  memory_.last_reply_upper = memory_.current_reply;
  result->clear_input = true;
  memory_.idle_ticks = 0;
  result->farewell = IsFarewell();
  return WriteTranscriptIfDue();
}

bool Conversation::IsFarewell() {
  bool farewell = false;
  for (int line_index = 1; line_index < farewells_.Count(); ++line_index) {
    if (farewells_.Entry(line_index) == memory_.phrase_upper) farewell = true;
  }
  return farewell;
}

Status Conversation::IdleTick(bool* remarked) {
  if (remarked != nullptr) *remarked = false;
  // The threshold is drawn afresh at every tick: the longer the silence, the
  // likelier a remark, which comes between the 60th and the 90th tick. A draw
  // below 60 is drawn again from the next millisecond of the clock; rather
  // than wait for the clock to get there, the seed is moved on by hand, which
  // gives the same draws without spinning on the clock.
  uint32_t seed = clock_.UtcMillisecondsOfDay();
  int32_t threshold = 0;
  for (;;) {
    random_.Reseed(seed);
    threshold = random_.Next(90) + 1;
    if (threshold >= 60) break;
    seed = (seed + 1) % kMillisecondsPerDay;
  }

  ++memory_.idle_ticks;
  if (memory_.idle_ticks < threshold) return Status::Ok();
  if (Status s =
          DrawFromPool(folder_, texts::kPausePool, file_lines_, random_, &memory_.current_reply);
      !s.ok()) {
    return s;
  }
  dialogue_view_.SetColourFromCode(memory_.cpu_colour_code);
  dialogue_view_.Add(memory_.current_reply);
  memory_.idle_ticks = 0;
  if (remarked != nullptr) *remarked = true;
  return Status::Ok();
}

void Conversation::NewDialogue() {
  dialogue_view_.Clear();
  transcript_.Clear();
}

void Conversation::UndoLastLine() { dialogue_view_.Remove(dialogue_view_.Count() - 1); }

void Conversation::ChooseCpuUser() {
  dialogue_view_.SetColour(kTeal);
  dialogue_view_.Add(texts::CpuUserServiceLine());
  dialogue_view_.Add("");
  mode_ = DialogueMode::kCpuUser;
}

void Conversation::ChooseCpuCpu() {
  dialogue_view_.SetColour(kTeal);
  dialogue_view_.Add(texts::CpuCpuServiceLine());
  mode_ = DialogueMode::kCpuCpu;
}

bool Conversation::ExchangeIsKnowledge() const {
  return folder_.HoldsPath(ExchangeSystemPath(exchange_path_));
}

Status Conversation::ReadExchange() {
  if (ExchangeIsKnowledge()) {
    return Status::CannotOpen(exchange_path_).WithReason(kKnowledgeExchangeReason);
  }
  std::string text;
  if (Status s = ReadExchangeFile(folder_.fs(), exchange_path_, &text); !s.ok()) return s;
  // A phrase from the other copy is taken as the input field would hold it:
  // one line, under the typed-phrase rule.
  exchange_buffer_ = TypedPhraseFromCp1251(OneLine(text)) + "\r\n";
  return Status::Ok();
}

Status Conversation::AppendExitLog() {
  // What earlier blocks have written is gone from the transcript: the exit
  // writes only the rest.
  return AppendLogBlock(folder_, clock_, transcript_, &file_lines_, &reply_pool_lines_);
}

Status Conversation::WriteTranscriptIfDue() {
  const bool full = transcript_.Count() >= kTranscriptBlockLines;
  const bool old = clock_.MonotonicMilliseconds() - transcript_began_ >= kTranscriptBlockMs;
  if (transcript_.Count() == 0 || !(full || old)) return Status::Ok();
  if (Status s = AppendExitLog(); !s.ok()) return s;
  transcript_.Clear();
  return Status::Ok();
}

}  // namespace sobesednik
