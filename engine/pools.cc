// Reply pools: draws, the membership test and pool learning.
#include "engine/pools.h"

#include "engine/texts.h"

namespace sobesednik {

Status DrawFromPool(const KnowledgeFolder& folder, const char* pool, LineList& scratch,
                    Random& random, std::string* reply) {
  // On a failed load the function returns here, so *reply keeps its old value.
  if (Status s = folder.Load(pool, &scratch); !s.ok()) return s;
  *reply = scratch.Entry(random.Next(scratch.Count()));
  return Status::Ok();
}

bool PoolHolds(const LineList& pool, std::string_view display) {
  for (int i = 1; i < pool.Count(); ++i) {
    if (pool.Entry(i) == display) return true;
  }
  return false;
}

const char* LearningPoolAfter(std::string_view last_reply) {
  // Any "?" counts, wherever it stands: "Как дела? Хорошо." sends the phrase to the question pool.
  return last_reply.find('?') != std::string_view::npos ? texts::kQuestionPool
                                                        : texts::kStatementPool;
}

Status LearnIntoPool(KnowledgeFolder& folder, const char* pool, LineList& scratch,
                     std::string_view display) {
  std::unique_ptr<KnowledgeFolder::Lock> lock;
  // The lock lives until the function returns, so the load, the append and the save all run under
  // it.
  if (Status s = folder.LockFor(pool, &lock); !s.ok()) return s;
  if (Status s = folder.Load(pool, &scratch); !s.ok()) return s;
  scratch.Append(display);
  return folder.Save(pool, scratch);
}

}  // namespace sobesednik
