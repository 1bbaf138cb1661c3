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
#include "engine/word_lists.h"
#include "exchange/exchange_file.h"

namespace sobesednik {
namespace {

// A display phrase of this many characters or more is a long phrase.
constexpr size_t kLongPhrase = 110;

}  // namespace

Conversation::Conversation(const KnowledgeFolder& folder, Clock& clock)
    : folder_(folder),
      clock_(clock),
      exchange_path_(kDefaultExchangePath),
      Memo1(InsultList()),
      Memo2(FarewellList()),
      Memo4(TopicList()) {
  // Until the first exchange the buffer holds the insult list's text, so a
  // Cpu\Cpu turn before any read answers that and starts the talk.
  exchange_buffer_ = Memo1.JoinedText();
}

Status Conversation::Create() {
  if (Status s = folder_.Load(texts::kWordsFileAtCreate, &RichEdit2); !s.ok()) return s;
  state_.UserColourCode = 2;
  state_.CpuColourCode = 3;
  return Status::Ok();
}

Status Conversation::StartupLoad(int* learned_figure) {
  if (Status s = folder_.Load(texts::kWordsFile, &RichEdit2); !s.ok()) return s;
  *learned_figure = RichEdit2.Count() - 1;
  return Status::Ok();
}

Status Conversation::RunTurn(std::string_view input, TurnResult* result) {
  *result = TurnResult{};
  const std::string phrase =
      OneLine(mode_ == DialogueMode::kCpuCpu ? std::string_view(exchange_buffer_) : input);
  if (phrase.empty()) return Status::Ok();
  result->ran = true;

  random_.Reseed(clock_.UtcMillisecondsOfDay());
  state_.PhraseUpper = phrase;
  UpperCase(state_.PhraseUpper);
  if (!state_.LastReplyUpper.empty()) UpperCase(state_.LastReplyUpper);
  const std::string display = DisplayForm(phrase);

  if (Status s = Decide(display); !s.ok()) return s;
  return Output(display, result);
}

bool Conversation::FoundIn(const LineList& keys) {
  for (int LineIndex = 1; LineIndex < keys.Count(); ++LineIndex) {
    if (StepMatch(keys.Entry(LineIndex), state_.PhraseUpper)) return true;
  }
  return false;
}

Status Conversation::Decide(const std::string& display) {
  // The repeat test reads the view as it stood before this turn adds to it.
  if (display == dialog_view_.Line(dialog_view_.Count() - 2)) {
    return DrawFromPool(folder_, texts::kRepeatPool, RichEdit2, random_, &state_.CurrentReply);
  }
  if (FoundIn(Memo1)) {
    return DrawFromPool(folder_, texts::kInsultPool, RichEdit2, random_, &state_.CurrentReply);
  }
  const bool topic = FoundIn(Memo4);

  // Four die rolls in six send a long phrase to the long-phrase pool.
  const int32_t roll = random_.Next(6) + 1;
  if (roll != 2 && roll != 6 && display.size() >= kLongPhrase) {
    return DrawFromPool(folder_, texts::kLongPhrasePool, RichEdit2, random_, &state_.CurrentReply);
  }

  bool answered = false;
  if (Status s = LookupAssociation(folder_, RichEdit2, random_, state_, &answered); !s.ok())
    return s;
  if (answered) return Status::Ok();

  // A topic word keeps the reply as it is: nothing is drawn or learned.
  if (topic) return Status::Ok();
  return AnswerFromPools(display);
}

Status Conversation::AnswerFromPools(const std::string& display) {
  const char* pool = PoolDrawnFor(display);
  if (Status s = DrawFromPool(folder_, pool, RichEdit3, random_, &state_.CurrentReply); !s.ok()) {
    return s;
  }
  if (!PoolHolds(RichEdit3, display)) {
    // Nothing is learned from a new phrase until the program has replied.
    if (state_.LastReply.empty()) return Status::Ok();
    const char* target = LearningPoolAfter(state_.LastReply);
    if (Status s = LearnIntoPool(folder_, target, RichEdit3, display); !s.ok()) return s;
  }
  return LearnAssociation(folder_, RichEdit2, display, state_);
}

Status Conversation::Output(const std::string& display, TurnResult* result) {
  if (RichEdit4.Count() == 0) transcript_began_ = clock_.MonotonicMilliseconds();
  dialog_view_.SetColourFromCode(state_.UserColourCode);
  dialog_view_.Add(display);
  RichEdit4.Append(texts::kUserPrefix + display);
  dialog_view_.SetColourFromCode(state_.CpuColourCode);
  dialog_view_.Add(state_.CurrentReply);
  RichEdit4.Append(texts::kCpuPrefix + state_.CurrentReply);

  if (mode_ == DialogueMode::kCpuCpu) {
    exchange_buffer_ = state_.CurrentReply + "\r\n";
    if (ExchangeIsKnowledge()) {
      return Status::CannotCreate(exchange_path_).WithReason(kKnowledgeExchangeReason);
    }
    if (Status s = WriteExchangeFile(folder_.fs(), exchange_path_, exchange_buffer_); !s.ok()) {
      return s;
    }
  }

  state_.LastReply = state_.CurrentReply;
  state_.LastReplyUpper = state_.CurrentReply;
  result->clear_input = true;
  state_.IdleTicks = 0;
  result->farewell = IsFarewell();
  return WriteTranscriptIfDue();
}

bool Conversation::IsFarewell() {
  bool farewell = false;
  for (int LineIndex = 1; LineIndex < Memo2.Count(); ++LineIndex) {
    if (Memo2.Entry(LineIndex) == state_.PhraseUpper) farewell = true;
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

  ++state_.IdleTicks;
  if (state_.IdleTicks < threshold) return Status::Ok();
  if (Status s = DrawFromPool(folder_, texts::kPausePool, RichEdit2, random_, &state_.CurrentReply);
      !s.ok()) {
    return s;
  }
  dialog_view_.SetColourFromCode(state_.CpuColourCode);
  dialog_view_.Add(state_.CurrentReply);
  state_.IdleTicks = 0;
  if (remarked != nullptr) *remarked = true;
  return Status::Ok();
}

void Conversation::NewDialogue() {
  dialog_view_.Clear();
  RichEdit4.Clear();
}

void Conversation::UndoLastLine() { dialog_view_.Remove(dialog_view_.Count() - 1); }

void Conversation::ChooseCpuUser() {
  dialog_view_.SetColour(kTeal);
  dialog_view_.Add(texts::CpuUserServiceLine());
  dialog_view_.Add("");
  mode_ = DialogueMode::kCpuUser;
}

void Conversation::ChooseCpuCpu() {
  dialog_view_.SetColour(kTeal);
  dialog_view_.Add(texts::CpuCpuServiceLine());
  mode_ = DialogueMode::kCpuCpu;
}

bool Conversation::ExchangeIsKnowledge() const {
  return folder_.HoldsPath(ExchangeSystemPath(exchange_path_));
}

Status Conversation::ReadExchange() {
  if (ExchangeIsKnowledge()) {
    return Status::CannotOpen(exchange_path_).WithReason(kKnowledgeExchangeReason);
  }
  return ReadExchangeFile(folder_.fs(), exchange_path_, &exchange_buffer_);
}

Status Conversation::AppendExitLog() {
  // What earlier blocks have written is gone from the transcript: the exit
  // writes only the rest.
  return AppendLogBlock(folder_, clock_, RichEdit4, &RichEdit2, &RichEdit3);
}

Status Conversation::WriteTranscriptIfDue() {
  const bool full = RichEdit4.Count() >= kTranscriptBlockLines;
  const bool old = clock_.MonotonicMilliseconds() - transcript_began_ >= kTranscriptBlockMs;
  if (RichEdit4.Count() == 0 || !(full || old)) return Status::Ok();
  if (Status s = AppendExitLog(); !s.ok()) return s;
  RichEdit4.Clear();
  return Status::Ok();
}

}  // namespace sobesednik
