// PhraseList: room, publication and waiting.
#include "commands/phrase_list.h"

#include <cassert>

#include "commands/text_index.h"

namespace sobesednik {

void PhraseList::Reserve(size_t count) {
  // Reallocating moves the phrases, so room may be made only before a reader can see any of them.
  // Asking for no more than the capacity changes nothing.
  assert(published_.load(std::memory_order_relaxed) == 0);
  if (count <= capacity_) return;
  std::unique_ptr<MadePhrase[]> room(new MadePhrase[count]);
  for (size_t i = 0; i < added_; ++i) room[i] = phrases_[i];
  phrases_ = std::move(room);
  capacity_ = count;
}

void PhraseList::Add(std::string_view text, bool opens_dialogue) {
  assert(added_ < capacity_ && text.size() <= UINT16_MAX);
  phrases_[added_++] = {text.data(), TextHash(text), static_cast<uint16_t>(text.size()),
                        opens_dialogue};
  // Phrases that open a dialogue are added but not counted as learnable.
  if (!opens_dialogue) ++learnable_;
}

void PhraseList::Publish() {
  {
    const std::lock_guard lock(mutex_);
    // The count is stored under the mutex, so a waiter that has just tested its predicate cannot
    // miss the notify that follows.
    published_.store(added_, std::memory_order_release);
  }
  changed_.notify_all();
}

void PhraseList::Finish() {
  {
    const std::lock_guard lock(mutex_);
    published_.store(added_, std::memory_order_release);
    finished_ = true;
  }
  changed_.notify_all();
}

bool PhraseList::WaitFor(size_t n) {
  // The phrases are already published, so no lock is taken.
  if (Ready(n)) return true;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return Ready(n) || finished_; });
  // This is false when the list was finished before n phrases were published.
  return Ready(n);
}

size_t PhraseList::WaitForAll() {
  std::unique_lock lock(mutex_);
  // This waits for Finish alone; Publish does not end it.
  changed_.wait(lock, [&] { return finished_; });
  return added_;
}

}  // namespace sobesednik
