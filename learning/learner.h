// Learner: teaches the knowledge folder from dialogues, in batches.
//
// Every phrase after the first of a dialogue is learned as a reply turn that
// reaches the question and statement pools learns it when the user says it
// right after the program said the phrase before it: the membership test in
// the pool its display phrase draws from, pool learning into the pool the
// previous phrase chooses, the key test and key line, and the answer appended
// to the previous phrase's key line.
//
// Work goes in batches. The three files it changes are read through the
// knowledge folder before the first batch. A batch takes the folder's lock,
// reads a file again only when the folder finds it changed since the last
// reading or save (another copy learned), learns phrases until its line
// count or time is used up, saves what changed through the folder (each save
// atomic) and lets the lock go, so that a copy of the program waiting for the
// lock waits about one batch's learning and save at most.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/knowledge_folder.h"
#include "learning/phrase_list.h"
#include "platform/status.h"

namespace sobesednik {

// One text's phrases; each answers the one before it.
using Dialogue = std::vector<std::string_view>;

struct LearnCounts {
  int64_t phrases_learned = 0;  // phrases after the first of their dialogue, learned and saved
  int64_t question_pool_added = 0;
  int64_t statement_pool_added = 0;
  int64_t keys_added = 0;
  int64_t answers_added = 0;
};

struct LearnOptions {
  // A batch ends its learning after this many phrases, or once it has held
  // the lock `batch_ms` (reading again a file another copy saved counted
  // in), having learned `min_learning_ms` at least; then it saves what it
  // changed and lets the lock go. The lock is held about `batch_ms` and the
  // save.
  int64_t batch_phrases = INT64_MAX;
  int64_t batch_ms = 700;
  int64_t min_learning_ms = 100;
  // Milliseconds of a steady clock. Null: batches end by their phrase count.
  std::function<int64_t()> now_ms;
  // Asked after every batch's save; true ends the learning there.
  std::function<bool()> stop_requested;
  // Called after every batch's save (outside the lock) with the counts so
  // far and the number of phrases to learn in all.
  std::function<void(const LearnCounts&, int64_t total)> after_batch;
};

// Learns phrase lists into one folder one after another, each in batches
// as LearnPhrases learns it, keeping the files it read from one list to the
// next: a list that follows another costs a stat of each file, not a
// reading, unless another copy of the program changed it meanwhile. Each
// list's first phrase opens a dialogue.
class BatchLearner {
 public:
  // `folder` must outlive the learner.
  BatchLearner(KnowledgeFolder& folder, LearnOptions options);
  ~BatchLearner();
  BatchLearner(const BatchLearner&) = delete;
  BatchLearner& operator=(const BatchLearner&) = delete;

  // Learns `phrases`, adding what was learned and saved to counts(); the
  // `total` that after_batch is given is the list's number of phrases to
  // learn. Fails as LearnPhrases does, and the learner may go on with
  // another list after a failure. *stopped tells whether stop_requested
  // ended it.
  Status Learn(const PhraseList& phrases, bool* stopped);

  // What every list learned so far added, saved.
  const LearnCounts& counts() const { return counts_; }

 private:
  struct Files;  // the files in memory
  KnowledgeFolder& folder_;
  LearnOptions options_;
  std::unique_ptr<Files> files_;
  LearnCounts counts_;
};

// Learns `phrases` into `folder`; *counts says what was learned and saved.
// Returns the first failure, with its reason: "Cannot open file <name>" when
// the lock cannot be had or a file cannot be read, "Cannot create file
// <name>" when a save fails. Batches saved before a failure stay saved; a
// failing batch may have saved some of its files. *stopped tells whether
// stop_requested ended it.
Status LearnPhrases(KnowledgeFolder& folder, const PhraseList& phrases, const LearnOptions& options,
                    LearnCounts* counts, bool* stopped);

// The same for dialogues whose phrases are made already. Fails as
// LearnPhrases does.
Status LearnDialogues(KnowledgeFolder& folder, const std::vector<Dialogue>& dialogues,
                      const LearnOptions& options, LearnCounts* counts, bool* stopped);

}  // namespace sobesednik
