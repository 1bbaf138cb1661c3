// PhraseList: room, publication and waiting.
#include "learning/phrase_list.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "learning/text_index.h"

namespace sobesednik {

void PhraseList::Reserve(size_t count) {
  assert(published_.load(std::memory_order_relaxed) == 0);
  phrases_.Reserve(count);
  book_.Reserve(count);
}

void PhraseList::Add(std::string_view text, bool opens_dialogue) {
  // More phrases than allowed is the maker's fault: it ends the program
  // rather than write where no room was taken.
  if (Full()) throw std::length_error("more phrases than the list allows");
  pending_.push_back({text, opens_dialogue});
}

void PhraseList::AddPending() {
  const size_t count = pending_.size();
  hashes_.resize(count);
  for (size_t i = 0; i < count; ++i) hashes_[i] = TextHash(pending_[i].text);
  // Finding a phrase mostly waits for memory: the slots of the phrases a
  // few ahead are on their way meanwhile.
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < std::min(count, kAhead); ++i) book_.Prefetch(hashes_[i]);
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) book_.Prefetch(hashes_[i + kAhead]);
    phrases_.Append() = {book_.Find(pending_[i].text, hashes_[i]), pending_[i].opens_dialogue};
    if (!pending_[i].opens_dialogue) ++learnable_;
  }
  pending_.clear();
}

void PhraseList::ExpectBytes(uint64_t bytes) {
  const std::lock_guard lock(mutex_);
  expected_bytes_ = bytes;
}

void PhraseList::Publish(uint64_t bytes) {
  AddPending();
  {
    const std::lock_guard lock(mutex_);
    published_.store(phrases_.size(), std::memory_order_release);
    published_learnable_ = learnable_;
    published_bytes_ += bytes;
  }
  changed_.notify_all();
}

void PhraseList::Finish() {
  AddPending();
  {
    const std::lock_guard lock(mutex_);
    published_.store(phrases_.size(), std::memory_order_release);
    published_learnable_ = learnable_;
    finished_ = true;
  }
  changed_.notify_all();
}

bool PhraseList::WaitFor(size_t n) {
  if (Ready(n)) return true;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return Ready(n) || finished_; });
  return Ready(n);
}

size_t PhraseList::WaitForAll() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return finished_; });
  return phrases_.size();
}

}  // namespace sobesednik

namespace sobesednik {

size_t PhraseList::LearnableEstimate() {
  const std::lock_guard lock(mutex_);
  if (finished_ || published_bytes_ == 0 || published_bytes_ >= expected_bytes_) {
    return published_learnable_;
  }
  const double share = static_cast<double>(published_bytes_) / static_cast<double>(expected_bytes_);
  return std::max(published_learnable_,
                  static_cast<size_t>(static_cast<double>(published_learnable_) / share));
}

}  // namespace sobesednik
