// The dialogue log: handing a large log on to a dated name, then the
// load-append-save of one block.
#include "engine/dialogue_log.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/texts.h"
#include "knowledge/ascii_case.h"

namespace sobesednik {
namespace {

// Renames a log past the size limit to the first dated name that no file of
// its folder has in any letter case. Returns the path the log now has, when
// it has been handed on and a new log is to begin; else "".
std::string HandOn(const KnowledgeFolder& folder, Clock& clock) {
  FileSystem& fs = folder.fs();
  const std::string log = folder.Resolve(texts::kDialogueLog);
  FileStat stat;
  if (!fs.Stat(log, &stat).ok() || stat.kind != FileKind::kRegular ||
      stat.size() <= kLogHandOnBytes) {
    return {};
  }
  const std::string base = log.substr(0, log.rfind('/'));
  std::vector<std::string> names;
  if (!fs.ListFolder(base, &names).ok()) return {};
  std::set<std::string> taken;
  for (const std::string& name : names) taken.insert(AsciiLower(name));

  const std::string stem = "Log-" + clock.LocalIsoDate();
  // A name can be taken without showing in the listing (another program was
  // quicker, or it is a dangling link): the next name is tried then, up to a
  // few, since a rename refused for another reason is refused for all.
  int refused = 0;
  for (int n = 1; refused < 16; ++n) {
    std::string name = stem;
    if (n > 1) name += '-' + std::to_string(n);
    name += ".Dornel";
    if (taken.count(AsciiLower(name)) != 0) continue;
    const std::string path = base + "/" + name;
    if (fs.Rename(log, path).ok()) return path;
    ++refused;
  }
  return {};
}

}  // namespace

Status AppendLogBlock(const KnowledgeFolder& folder, Clock& clock, const LineList& transcript,
                      LineList* log, LineList* words) {
  std::unique_ptr<KnowledgeFolder::Lock> lock;
  if (Status s = folder.LockFor(texts::kDialogueLog, &lock); !s.ok()) return s;
  if (Status s = folder.Load(texts::kWordsFileAtCreate, words); !s.ok()) return s;
  const std::string handed_on = HandOn(folder, clock);
  if (!handed_on.empty()) {
    log->Clear();
  } else if (Status s = folder.Load(texts::kDialogueLog, log); !s.ok()) {
    return s;
  }

  const std::string date = clock.LocalDateText();
  const std::string time = clock.LocalTimeText();
  log->Append("");
  log->Append(std::string(80, '-'));
  log->Append(std::string(22, ' ') + std::string(30, '_'));
  log->Append(texts::LogDateLabel() + date + "   |   " + texts::LogTimeLabel() + time);
  log->Append(std::string(22, ' ') + std::string(30, '~'));
  log->Append("//" + texts::LearnedFigureLabel() + std::to_string(words->Count() - 1));
  // The joined transcript ends in a line break, whose empty line goes again.
  log->Append(transcript.JoinedText());
  log->Remove(log->Count() - 1);
  log->Append(std::string(53, '='));
  Status saved = folder.Save(texts::kDialogueLog, *log);
  if (!saved.ok() && !handed_on.empty()) {
    // No new log could begin: the old one takes its name back, so that the
    // next block finds it. Should that fail too, the old log stays whole
    // under its dated name; the save's failure is what the caller hears.
    static_cast<void>(folder.fs().Rename(handed_on, folder.Resolve(texts::kDialogueLog)));
  }
  return saved;
}

}  // namespace sobesednik
