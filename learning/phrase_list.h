// PhraseList: the phrases to learn, in order, handed from the thread that
// makes them out of the texts to the thread that learns them, each found in
// (or added to) the book of phrases on the way.
//
// The maker says how many phrases it may make at most before it publishes
// any, adds phrases and publishes them a piece of text at a time; the learner
// takes each phrase once it is published, waiting for it when it has caught
// up. Phrases are kept in blocks, taken as they fill, so a phrase never
// moves once added and the learner reads it while the maker goes on adding.
// One thread makes, one learns.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "learning/phrase_book.h"
#include "learning/stable_blocks.h"

namespace sobesednik {

// One phrase: its number in the list's PhraseBook, and whether it opens a
// dialogue (the first phrase of a text, which answers nothing). Plain data
// without initialisers, so that room reserved for phrases is not written
// until they come.
struct MadePhrase {
  uint32_t number;
  bool opens_dialogue;
};

class PhraseList {
 public:
  PhraseList() = default;
  PhraseList(const PhraseList&) = delete;
  PhraseList& operator=(const PhraseList&) = delete;

  // The maker's side.

  // Allows `count` phrases in all: room for them is taken as they come.
  // Only before the first Publish; cannot fail short of running out of
  // memory (std::bad_alloc).
  void Reserve(size_t count);
  // Adds a phrase, unseen by the learner until Publish, which finds it in
  // the book or adds it there: `text` must stay as it is until then. More
  // phrases than Reserve allowed, or one longer than kLongestPhrase, throw
  // std::length_error.
  void Add(std::string_view text, bool opens_dialogue);
  // Whether the learner no longer wants phrases: the maker may stop.
  bool Abandoned() const { return abandoned_.load(std::memory_order_relaxed); }
  // Whether as many phrases were added as Reserve allowed.
  bool Full() const { return pending_.size() >= phrases_.room(); }
  // Says how many bytes of text the phrases come from in all, for the
  // learner's estimate of how many there will be; may be said again.
  void ExpectBytes(uint64_t bytes);
  // Lets the learner have every phrase added so far, made from `bytes` more
  // of the text.
  void Publish(uint64_t bytes = 0);
  // Publishes and tells the learner that no phrase follows.
  void Finish();

  // The learner's side.

  // Waits until phrase `n` is published, or the list is finished without
  // it; true in the first case.
  bool WaitFor(size_t n);
  // Whether phrase `n` is published, without waiting.
  bool Ready(size_t n) const { return n < published_.load(std::memory_order_acquire); }
  // Phrase `n`, which must be published.
  const MadePhrase& operator[](size_t n) const { return phrases_[n]; }
  // Tells the maker that no more phrases are wanted (learning stopped or
  // failed), so that it ends soon instead of making the rest.
  void Abandon() { abandoned_.store(true, std::memory_order_relaxed); }
  // Waits until the list is finished; then the number of phrases, and of
  // those that open no dialogue: the phrases to learn.
  size_t WaitForAll();
  size_t learnable() const { return learnable_; }
  // How many phrases there are to learn, without waiting: exact once the
  // list is finished, until then those published so far scaled by the share
  // of the text they come from (no fewer than those published).
  size_t LearnableEstimate();
  // The forms of the phrases published.
  const PhraseBook& book() const { return book_; }

 private:
  StableBlocks<MadePhrase> phrases_;
  PhraseBook book_;
  // Phrases added since the last Publish, and their hashes: they are found
  // in the book together, each table slot asked for a few phrases ahead.
  struct Pending {
    std::string_view text;
    bool opens_dialogue;
  };
  std::vector<Pending> pending_;
  std::vector<uint32_t> hashes_;

  // Finds the pending phrases in the book and adds them to the list.
  void AddPending();
  size_t learnable_ = 0;  // written by the maker; read once the list is finished
  std::atomic<size_t> published_{0};
  std::atomic<bool> abandoned_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_.
  bool finished_ = false;
  size_t published_learnable_ = 0;
  uint64_t expected_bytes_ = 0, published_bytes_ = 0;
};

}  // namespace sobesednik
