// Learner: the batches, and one phrase learned against the files in memory.
#include "learning/learner.h"

#include <algorithm>
#include <string_view>

#include "engine/learning_rules.h"
#include "engine/texts.h"
#include "learning/association_index.h"
#include "learning/findings_by_phrase.h"
#include "learning/phrase_book.h"
#include "learning/pool_index.h"
#include "learning/text_index.h"
#include "text/rtf_writer.h"

namespace sobesednik {
namespace {

// A file the learner changes: the folder's version of the lines in memory
// (0 when they are not what the file held at the folder's last reading or
// save), and whether they have changed since.
struct Tracked {
  explicit Tracked(const char* file) : name(file) {}
  const char* name;
  KnowledgeFolder::Version version = 0;
  bool changed = false;
};

class FilesLearner {
 public:
  explicit FilesLearner(KnowledgeFolder& folder) : folder_(folder) {}

  // Learns the phrases of `book` from here on. What was found of the
  // phrases of the book before is forgotten: their numbers are that book's
  // (a new book may even lie where the last one lay).
  void UseBook(const PhraseBook& book) {
    findings_.NewReading();
    book_ = &book;
  }

  // Reads every file that is not as this learner left it: one that the
  // folder finds unchanged costs a stat. Fails as KnowledgeFolder::Load.
  Status Refresh() {
    for (Tracked* file : {&words_, &questions_, &statements_}) {
      LineList lines;
      bool read = false;
      if (Status s = folder_.LoadIfChanged(file->name, &file->version, &lines, &read); !s.ok()) {
        return s;
      }
      if (!read) continue;
      if (file == &words_) {
        associations_.Reset(std::move(lines));
      } else {
        PoolOf(*file).Reset(std::move(lines));
      }
      findings_.NewReading();
    }
    return Status::Ok();
  }

  // Has the processor bring what learning phrase number `n` reads first
  // into the cache, for a Learn a little later: its forms, or, once those
  // are at hand, their text. Changes nothing.
  void PrefetchForms(uint32_t n) const { __builtin_prefetch(&(*book_)[n]); }
  void PrefetchText(uint32_t n) const { __builtin_prefetch((*book_)[n].forms); }

  // Learns the phrase `phrase` said right after the program said `previous`
  // (numbers in the book).
  void Learn(uint32_t previous, uint32_t phrase, LearnCounts* counts) {
    const PhraseForms& said = (*book_)[phrase];
    findings_.Cover(std::max(previous, phrase));
    PhraseFindings& found = findings_[phrase];
    PoolIndex& drawn_from = said.asks ? question_pool_ : statement_pool_;
    // Once in its pool, a display form stays there until the files are read
    // again; until then it is looked for each time the phrase comes, as
    // another phrase may have put it there.
    const std::string_view display = said.Display();
    if (!found.held) found.held = drawn_from.Holds(display, said.display_hash);
    if (!found.held) {
      const bool question = (*book_)[previous].question_next;
      PoolIndex& target = question ? question_pool_ : statement_pool_;
      const bool member = target.Append(display, said.display_hash);
      found.held = member && &target == &drawn_from;
      (question ? questions_ : statements_).changed = true;
      ++(question ? counts->question_pool_added : counts->statement_pool_added);
    }
    // The key test compares with the phrase as typed, upper-cased.
    if (found.own_key == TextIndex::kNone) {
      found.own_key = associations_.FindKey(said.Upper(), said.upper_hash);
    }
    if (found.own_key != TextIndex::kNone) return;
    found.line_key = associations_.AppendLine(said.KeyLine(), found.line_key);
    if (said.key_line_is_own) found.own_key = found.line_key;
    ++counts->keys_added;
    words_.changed = true;
    // The answer goes to the first line whose key is the previous phrase's
    // upper form.
    const PhraseForms& before = (*book_)[previous];
    PhraseFindings& found_before = findings_[previous];
    if (found_before.own_key == TextIndex::kNone) {
      found_before.own_key = associations_.FindKey(before.Upper(), before.upper_hash);
    }
    if (found_before.own_key != TextIndex::kNone) {
      associations_.AppendAnswer(found_before.own_key, display);
      ++counts->answers_added;
    }
  }

  // The name of the file whose save was refused for its size, or null.
  const char* refused_for_size() const { return refused_for_size_; }

  // Saves the files changed since the last save, the pools first. The RTF
  // goes to disk piece by piece as it is encoded. Fails as
  // KnowledgeFolder::SaveAll; a file not saved is read again by the next
  // Refresh. Puts in *saved the names of the files saved, also on failure.
  Status Save(std::vector<const char*>* saved_names) {
    refused_for_size_ = nullptr;
    std::vector<Tracked*> changed;
    for (Tracked* file : {&questions_, &statements_, &words_}) {
      if (file->changed) changed.push_back(file);
      file->changed = false;
    }
    // The association file in its order; a pool as it stands.
    AssociationIndex::LinesInOrder words_in_order(associations_);
    std::vector<RtfDocumentSource> documents;
    documents.reserve(changed.size());  // the saves point to them
    for (Tracked* file : changed) {
      if (file == &words_) {
        documents.emplace_back(associations_.LineCount(),
                               [&words_in_order](size_t i) { return words_in_order(i); });
      } else {
        const ArenaLines::List& pool = PoolOf(*file).lines();
        documents.emplace_back(pool.size(),
                               [&pool](size_t i) { return std::string_view(pool[i]); });
      }
    }
    std::vector<KnowledgeFolder::DocumentToSave> saves;
    for (size_t i = 0; i < changed.size(); ++i) {
      saves.push_back({changed[i]->name, &documents[i], &changed[i]->version});
    }
    // No file is saved larger than a load takes: then none of the batch's
    // files is, and what memory holds is no longer what they hold.
    for (size_t i = 0; i < changed.size(); ++i) {
      if (TooLarge(changed[i])) {
        for (Tracked* file : changed) file->version = 0;
        refused_for_size_ = changed[i]->name;
        return Status::CannotCreate(changed[i]->name).WithReason(folder_.TooLargeToSave());
      }
    }
    size_t saved = 0;
    const Status s = folder_.SaveAll(saves, &saved);
    for (size_t i = 0; i < saved; ++i) saved_names->push_back(changed[i]->name);
    return s;
  }

 private:
  // Whether the RTF document of `file` would be larger than a load takes.
  // Every byte of an entry takes at most five in the document ("\tab "), so
  // the entries are measured byte by byte only when that bound passes the
  // limit.
  bool TooLarge(Tracked* file) const {
    const uint64_t limit = folder_.limits().max_size;
    // Calls `take(entry, count)` for the file's entries, in runs of equal ones.
    const auto each = [&](const auto& take) {
      if (file == &words_) {
        associations_.ForEachRun(take);
      } else {
        for (const ArenaLines::Line& line : PoolOf(*file).lines()) take(line, 1);
      }
    };
    uint64_t bound = RtfFrameBytes();
    each([&](std::string_view entry, uint64_t count) {
      bound += count * (RtfEntryBytes({}) + 5 * uint64_t{entry.size()});
    });
    if (bound <= limit) return false;
    uint64_t size = RtfFrameBytes();
    each([&](std::string_view entry, uint64_t count) { size += count * RtfEntryBytes(entry); });
    return size > limit;
  }

  const PoolIndex& PoolOf(const Tracked& file) const {
    return &file == &questions_ ? question_pool_ : statement_pool_;
  }
  PoolIndex& PoolOf(const Tracked& file) {
    return &file == &questions_ ? question_pool_ : statement_pool_;
  }

  KnowledgeFolder& folder_;
  Tracked words_{texts::kWordsFile};
  Tracked questions_{texts::kQuestionPool};
  Tracked statements_{texts::kStatementPool};
  AssociationIndex associations_;
  PoolIndex question_pool_, statement_pool_;
  const PhraseBook* book_ = nullptr;
  FindingsByPhrase findings_;
  const char* refused_for_size_ = nullptr;
};

void Add(LearnCounts* total, const LearnCounts& batch) {
  total->phrases_learned += batch.phrases_learned;
  total->question_pool_added += batch.question_pool_added;
  total->statement_pool_added += batch.statement_pool_added;
  total->keys_added += batch.keys_added;
  total->answers_added += batch.answers_added;
}

// Adds to *total what `batch` added to the files of `saved`, a batch whose
// save failed part-way: its pools may be saved without the association file.
void AddSaved(LearnCounts* total, const LearnCounts& batch, const std::vector<const char*>& saved) {
  for (const std::string_view name : saved) {
    if (name == texts::kQuestionPool) total->question_pool_added += batch.question_pool_added;
    if (name == texts::kStatementPool) total->statement_pool_added += batch.statement_pool_added;
    if (name == texts::kWordsFile) {
      total->keys_added += batch.keys_added;
      total->answers_added += batch.answers_added;
    }
  }
}

}  // namespace

struct BatchLearner::Files {
  explicit Files(KnowledgeFolder& folder) : learner(folder) {}
  FilesLearner learner;
};

BatchLearner::BatchLearner(KnowledgeFolder& folder, LearnOptions options)
    : folder_(folder), options_(std::move(options)), files_(std::make_unique<Files>(folder)) {}

BatchLearner::~BatchLearner() = default;

Status BatchLearner::Learn(const PhraseList& phrases, bool* stopped) {
  *stopped = false;
  full_file_.clear();
  FilesLearner& learner = files_->learner;
  learner.UseBook(phrases.book());
  size_t at = 0;  // the next phrase to learn or to pass by
  // Moves `at` to the next phrase to learn, one that opens no dialogue;
  // false when none is left.
  const auto next_to_learn = [&] {
    while (at < phrases.size() && phrases[at].opens_dialogue) ++at;
    return at < phrases.size();
  };
  // The files are read before the first batch takes the lock: under it a
  // batch reads again only a file that another copy saved meanwhile, so the
  // lock is held for learning and the save of what changed.
  if (!next_to_learn()) return Status::Ok();
  if (Status s = learner.Refresh(); !s.ok()) return s;
  uint32_t previous = 0;  // the number of phrases[at - 1] once it has been learned
  while (next_to_learn()) {
    LearnCounts batch;
    {
      std::unique_ptr<KnowledgeFolder::Lock> lock;
      if (Status s = folder_.LockFor(texts::kWordsFile, &lock); !s.ok()) return s;
      const int64_t locked = options_.now_ms ? options_.now_ms() : 0;
      if (Status s = learner.Refresh(); !s.ok()) return s;
      const int64_t start = options_.now_ms ? options_.now_ms() : 0;
      // Learning ends once the lock has been held batch_ms, a file read
      // again counted in, but goes on min_learning_ms at least.
      const int64_t end = std::max(locked + options_.batch_ms, start + options_.min_learning_ms);
      do {
        // A phrase's forms lie wherever the book made them: those of the
        // phrases a few ahead are on their way meanwhile.
        constexpr size_t kFormsAhead = 8, kTextAhead = 4;
        if (at + kFormsAhead < phrases.size())
          learner.PrefetchForms(phrases[at + kFormsAhead].number);
        if (at + kTextAhead < phrases.size()) learner.PrefetchText(phrases[at + kTextAhead].number);
        if (phrases[at - 1].opens_dialogue) previous = phrases[at - 1].number;
        const uint32_t phrase = phrases[at].number;
        learner.Learn(previous, phrase, &batch);
        previous = phrase;
        ++at;
        ++batch.phrases_learned;
        // The clock is read now and then: a phrase takes microseconds.
        if (options_.now_ms && batch.phrases_learned % 256 == 0 && options_.now_ms() >= end) break;
      } while (batch.phrases_learned < options_.batch_phrases && next_to_learn());
      std::vector<const char*> saved;
      if (Status s = learner.Save(&saved); !s.ok()) {
        AddSaved(&counts_, batch, saved);
        if (learner.refused_for_size() != nullptr) full_file_ = learner.refused_for_size();
        return s;
      }
    }
    Add(&counts_, batch);
    if (options_.after_batch) {
      options_.after_batch(counts_, static_cast<int64_t>(phrases.learnable()));
    }
    if (options_.stop_requested && next_to_learn() && options_.stop_requested()) {
      *stopped = true;
      break;
    }
  }
  return Status::Ok();
}

Status LearnPhrases(KnowledgeFolder& folder, const PhraseList& phrases, const LearnOptions& options,
                    LearnCounts* counts, bool* stopped) {
  BatchLearner learner(folder, options);
  const Status s = learner.Learn(phrases, stopped);
  *counts = learner.counts();
  return s;
}

Status LearnDialogues(KnowledgeFolder& folder, const std::vector<Dialogue>& dialogues,
                      const LearnOptions& options, LearnCounts* counts, bool* stopped) {
  PhraseList phrases;
  size_t count = 0;
  for (const Dialogue& dialogue : dialogues) count += dialogue.size();
  phrases.Reserve(count);
  for (const Dialogue& dialogue : dialogues) {
    for (size_t i = 0; i < dialogue.size(); ++i) phrases.Add(dialogue[i], i == 0);
  }
  phrases.LookUpAdded();
  return LearnPhrases(folder, phrases, options, counts, stopped);
}

}  // namespace sobesednik
