// `sobesednik why PHRASE... [--file F]`: how a turn would decide each phrase
// on the knowledge as it stands (ExplainTurn), told in words; nothing changes.
#include <string>
#include <vector>

#include "commands/command_data_folder.h"
#include "commands/command_list.h"
#include "engine/turn_explanation.h"
#include "engine/typed_phrase.h"
#include "learning/dialogue_text.h"
#include "text/cp1251.h"

namespace sobesednik {
namespace {

// A CP1251 text in UTF-8 between guillemets, so blanks at its edges show.
std::string Quoted(std::string_view cp1251) { return "«" + Cp1251ToUtf8(cp1251) + "»"; }

// The file name alone: "W2.Dat" for "Base\W2.Dat".
std::string FileName(std::string_view name) {
  // When the name holds no backslash, rfind gives npos and npos + 1 wraps to 0, so the whole name
  // is kept: "W2.Dat" stays "W2.Dat".
  return std::string(name.substr(name.rfind('\\') + 1));
}

// Builds the report of one phrase: the phrase quoted, then the rule that decides it. kNone and
// kInsult return at once; the other rules fall through to the topic and long-phrase notes below.
std::string Describe(const TurnExplanation& e) {
  std::string text = Quoted(e.display) + "\n";
  switch (e.rule) {
    case TurnRule::kNone:
      return text + "  an empty phrase: a turn does nothing\n";
    case TurnRule::kInsult:
      return text + "  insult word " + Quoted(e.insult.key) + " (built-in insult list, line " +
             std::to_string(e.insult.line) + "): the insult pool X.Dat answers\n";
    case TurnRule::kAssociation:
      text += "  association: Words.Dat line " + std::to_string(e.association.line) + ", key " +
              Quoted(e.association.key) + "\n";
      // One answer gets the singular wording; three give "one of its 3 answers, each as likely",
      // followed by each answer on its own line.
      text += e.answers.size() == 1 ? "  its answer:\n"
                                    : "  one of its " + std::to_string(e.answers.size()) +
                                          " answers, each as likely:\n";
      for (const std::string& answer : e.answers) text += "    " + Cp1251ToUtf8(answer) + "\n";
      // Each outranked key is listed with its Words.Dat line, so the reader can see which key
      // wins.
      if (!e.outranked.empty()) {
        text += "  the phrase holds these later keys too, which never answer it:\n";
        for (const FoundKey& key : e.outranked) {
          text += "    line " + std::to_string(key.line) + " " + Quoted(key.key) + "\n";
        }
      }
      break;
    case TurnRule::kTopicStop:
      text += "  topic word " + Quoted(e.topic.key) + " (built-in topic list, line " +
              std::to_string(e.topic.line) +
              ") and no association: the last reply is shown again; nothing is drawn or "
              "learned\n";
      break;
    case TurnRule::kPool: {
      // Only the file name is compared, so the folder part of e.pool does not matter; any name
      // other than W1.Dat is described as the statement pool.
      const std::string pool = FileName(e.pool);
      text += "  no association answers: the " +
              std::string(pool == "W1.Dat" ? "question pool W1.Dat (the phrase ends in \"?\")"
                                           : "statement pool W2.Dat") +
              " answers\n";
      // pool_holds_phrase chooses between the two learning outcomes: learned only as a key, or
      // learned into a pool after the program's reply.
      text += e.pool_holds_phrase
                  ? "  the phrase is a line of " + pool + " already: a turn learns it as a key\n"
                  : "  after a reply of the program, a turn learns it into W1.Dat or W2.Dat "
                    "and as a key\n";
      break;
    }
  }
  // kTopicStop has already named the topic word; for the other rules that reach here, a
  // non-negative topic line adds it as a side note.
  if (e.rule != TurnRule::kTopicStop && e.topic.line >= 0) {
    text += "  (it holds the topic word " + Quoted(e.topic.key) +
            ", which matters only when no association answers)\n";
  }
  // The count is printed as it stands: 2 reads "on 2 die rolls in 6".
  if (e.long_phrase_faces > 0) {
    text += "  a long phrase: on " + std::to_string(e.long_phrase_faces) +
            " die rolls in 6 the long-phrase pool BigString.Dat answers instead\n";
  }
  return text;
}

// The phrases of --file: one a line, read as `learn` reads a text.
Status FilePhrases(const CommandIo& io, const std::string& path, std::vector<std::string>* out) {
  // Standard input is read when the path is "-", otherwise the file within kKnowledgeFileLimits;
  // the bytes are split by DialoguePhrases and appended after the operand phrases.
  std::string bytes;
  if (path == "-") {
    char buffer[65536];
    // The loop stops when read_input returns 0; with no read_input set, nothing is read and no
    // phrase is added.
    for (long n; io.read_input && (n = io.read_input(buffer, sizeof buffer)) != 0;) {
      if (n < 0) return Status::CannotOpen("(standard input)").WithReason("cannot be read");
      bytes.append(buffer, static_cast<size_t>(n));
    }
  } else {
    FileBytes read;
    if (Status s = io.fs.ReadFile(path, kKnowledgeFileLimits, &read); !s.ok()) {
      return Status::CannotOpen(path).WithReason(s.reason());
    }
    bytes = read.view();
  }
  for (std::string& phrase : DialoguePhrases(bytes)) out->push_back(std::move(phrase));
  return Status::Ok();
}

}  // namespace

// Operand phrases come first in their given order, then those of --file. Each is explained on the
// same folder and printed; the first failure ends the command and the phrases after it are not
// shown.
int RunWhy(const CommandArguments& args, CommandIo& io) {
  std::vector<std::string> phrases;
  for (const std::string& operand : args.operands) {
    // A PHRASE whose every character the typed-phrase rule drops comes back empty and is refused
    // as a usage error.
    phrases.push_back(TypedPhraseFromUtf8(operand));
    if (phrases.back().empty()) {
      return UsageError(io, "why", "a PHRASE is empty, or holds no character a phrase keeps");
    }
  }
  if (const std::optional<std::string> file = args.Value("--file")) {
    if (Status s = FilePhrases(io, *file, &phrases); !s.ok()) return Failure(io, s);
  }
  // A --file that yields no phrases, with no operands, also lands here.
  if (phrases.empty()) return UsageError(io, "why", "give a PHRASE or --file");

  std::string root;
  if (Status s = CommandDataFolder(io, args.Value("--data"), &root); !s.ok()) {
    return Failure(io, s);
  }
  const KnowledgeFolder folder(io.fs, root, io.knowledge_limits);
  for (const std::string& phrase : phrases) {
    TurnExplanation explanation;
    if (Status s = ExplainTurn(folder, phrase, &explanation); !s.ok()) return Failure(io, s);
    io.out(Describe(explanation));
  }
  // The caveat is printed once, after the last phrase.
  io.out(
      "why cannot know the dialogue: a phrase equal to the line before the last one of the\n"
      "dialogue is answered from the repeat pool Povtor.Dat, and what a turn learns depends\n"
      "on the reply before it.\n");
  return kExitOk;
}

}  // namespace sobesednik
