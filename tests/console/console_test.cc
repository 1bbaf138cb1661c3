// Tests of `sobesednik --console` as a real process: the built program runs
// in a fresh temporary folder holding a copy of the starter knowledge, with
// standard input, output and error on pipes. They check what a user or a
// script sees (one reply line per phrase, messages apart from replies, the
// exit code) and what the program leaves in its knowledge folder (the
// dialogue log, learned phrases), including two copies sharing one folder,
// and the Cpu\Cpu mode, in which copies talk through an exchange file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/phrase.h"
#include "exchange/interval.h"
#include "knowledge/knowledge_folder.h"
#include "knowledge/line_list.h"
#include "platform/file_system.h"
#include "tests/fakes/fake_knowledge_folder.h"
#include "tests/fakes/russian_locale.h"
#include "text/cp1251.h"

#ifndef SOBESEDNIK_BINARY
#error "SOBESEDNIK_BINARY must name the built program"
#endif

namespace sobesednik {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

// Generous: the program may be built with sanitizers and every learning step
// syncs files to disk.
constexpr seconds kDeadline{120};

const std::string kFigureLabel = "Загружено фраз выученных программой: ";

// One running copy of the program, its pipes and what it has written.
class Process {
 public:
  // `environment`: variables set for the program ("NAME=value").
  Process(const std::string& folder, const std::vector<std::string>& args,
          const std::vector<std::string>& environment = {}) {
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe2 failed";
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      // As a shell starts a command in the foreground.
      ::signal(SIGINT, SIG_DFL);
      ::signal(SIGPIPE, SIG_DFL);
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      for (const std::string& variable : environment) {
        const size_t equals = variable.find('=');
        ::setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
      }
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      std::vector<char*> argv;
      std::string binary = SOBESEDNIK_BINARY;
      argv.push_back(binary.data());
      std::vector<std::string> copies(args);
      for (std::string& arg : copies) argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::execv(binary.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    ::fcntl(in_, F_SETFL, O_NONBLOCK);
    if (pid_ < 0) ADD_FAILURE() << "fork failed";
  }

  ~Process() {
    for (int fd : {in_, out_, err_}) {
      if (fd >= 0) ::close(fd);
    }
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Queues bytes for standard input; `then_close` closes it once they are in.
  void Feed(std::string_view bytes, bool then_close) {
    input_.append(bytes);
    close_input_ = then_close;
  }

  // Moves bytes through the pipes of all `processes` until `done` holds or
  // every one has closed its output. False when the deadline passed first.
  static bool Pump(const std::vector<Process*>& processes, const std::function<bool()>& done,
                   Clock::time_point deadline) {
    for (;;) {
      if (done && done()) return true;
      std::vector<pollfd> fds;
      std::vector<std::pair<Process*, int*>> owners;
      for (Process* p : processes) {
        p->FlushInput();
        if (p->in_ >= 0 && p->written_ < p->input_.size()) {
          fds.push_back({p->in_, POLLOUT, 0});
          owners.emplace_back(p, &p->in_);
        }
        for (int* fd : {&p->out_, &p->err_}) {
          if (*fd >= 0) {
            fds.push_back({*fd, POLLIN, 0});
            owners.emplace_back(p, fd);
          }
        }
      }
      if (std::none_of(owners.begin(), owners.end(),
                       [](const auto& o) { return o.second != &o.first->in_; })) {
        return !done || done();
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      const int ready =
          ::poll(fds.data(), fds.size(), static_cast<int>(std::min<long>(left.count(), 1000)));
      if (ready < 0 && errno != EINTR) return false;
      for (size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        auto [p, fd] = owners[i];
        if (fd == &p->in_) continue;  // written at the top of the loop
        char buffer[65536];
        const ssize_t n = ::read(*fd, buffer, sizeof buffer);
        if (n > 0) {
          (fd == &p->out_ ? p->out_text_ : p->err_text_).append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
          ::close(*fd);
          *fd = -1;
        }
      }
    }
  }

  // Runs until the process closes its output and has ended; false when the
  // deadline passed first (the process is then killed).
  bool Finish(Clock::time_point deadline) {
    const bool pumped = Pump({this}, nullptr, deadline);
    return Wait(pumped ? deadline : Clock::now());
  }

  // Reaps the process, waiting until `deadline`; kills it if it is still
  // running then.
  bool Wait(Clock::time_point deadline) {
    if (reaped_) return true;
    for (;;) {
      const pid_t r = ::waitpid(pid_, &status_, WNOHANG);
      if (r == pid_) break;
      if (Clock::now() >= deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
        reaped_ = true;
        return false;
      }
      ::poll(nullptr, 0, 5);
    }
    reaped_ = true;
    return true;
  }

  pid_t pid() const { return pid_; }
  const std::string& out() const { return out_text_; }
  const std::string& err() const { return err_text_; }
  bool exited() const { return reaped_ && WIFEXITED(status_); }
  int exit_code() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
  int signal() const { return WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }

  // Standard output split into lines (without their line feeds).
  std::vector<std::string> OutLines() const {
    std::vector<std::string> lines;
    std::string_view rest = out_text_;
    while (!rest.empty()) {
      const size_t end = rest.find('\n');
      lines.emplace_back(rest.substr(0, end));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    return lines;
  }

 private:
  void FlushInput() {
    if (in_ < 0) return;
    while (written_ < input_.size()) {
      const ssize_t n = ::write(in_, input_.data() + written_, input_.size() - written_);
      if (n > 0) {
        written_ += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return;
      // The program has stopped reading (it ended): drop the rest.
      ::close(in_);
      in_ = -1;
      return;
    }
    if (close_input_) {
      ::close(in_);
      in_ = -1;
    }
  }

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  std::string input_;
  size_t written_ = 0;
  bool close_input_ = false;
  std::string out_text_, err_text_;
  int status_ = 0;
  bool reaped_ = false;
};

bool HasNonAscii(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A program that ends early must not take the test down with its pipe.
    ::signal(SIGPIPE, SIG_IGN);
    std::string pattern = ::testing::TempDir() + "sobesednik_console_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    FreshBase();
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Puts a new copy of the starter knowledge in the working folder.
  void FreshBase() {
    const char* source = std::getenv("SOBESEDNIK_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "SOBESEDNIK_SOURCE_DIR is not set";
    fs::remove_all(fs::path(root_) / "Base");
    fs::copy(fs::path(source) / "Base", fs::path(root_) / "Base", fs::copy_options::recursive);
  }

  std::string PathOf(const std::string& file) const { return root_ + "/Base/" + file; }

  // What the program says first on standard error: it works in the folder it
  // was started in, which holds "Base".
  std::string DataFolderNote() const {
    return "sobesednik: data folder " + fs::canonical(root_).string() +
           " (the working folder holds Base)\n";
  }

  // Runs the program to its end on `input` (standard input is closed after it).
  std::unique_ptr<Process> Run(std::string_view input,
                               std::vector<std::string> args = {"--console"}) {
    auto process = std::make_unique<Process>(root_, args);
    process->Feed(input, true);
    EXPECT_TRUE(process->Finish(Clock::now() + kDeadline)) << "the program did not end; stderr:\n"
                                                           << process->err();
    return process;
  }

  // The entries of a knowledge file as the program reads them, in UTF-8.
  std::vector<std::string> Knowledge(const std::string& file) const {
    return KnowledgeLines(KnowledgeFolder(DefaultFileSystem(), root_), file);
  }

  std::string RawBytes(const std::string& file) const {
    std::ifstream in(PathOf(file), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // The answers of the association line whose key is `key`.
  std::vector<std::string> Answers(const std::string& key) const {
    std::vector<std::string> answers;
    for (const std::string& line : Knowledge("Words.Dat")) {
      if (!StartsWith(line, key + "^")) continue;
      std::string_view rest = std::string_view(line).substr(key.size() + 1);
      while (!rest.empty()) {
        const size_t end = rest.find(';');
        if (end != 0) answers.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
      }
    }
    return answers;
  }

  // The learned-phrase figure of the association file as it stands.
  int Figure() const { return static_cast<int>(Knowledge("Words.Dat").size()) - 1; }

  // How many lines of the association file have `key` before their "^".
  int KeyLines(const std::string& key) const {
    int n = 0;
    for (const std::string& line : Knowledge("Words.Dat")) n += StartsWith(line, key + "^") ? 1 : 0;
    return n;
  }

  // How many times `display` stands in the question and statement pools.
  int PoolLines(const std::string& display) const {
    int n = 0;
    for (const char* pool : {"W1.Dat", "W2.Dat"}) {
      for (const std::string& line : Knowledge(pool)) n += line == display ? 1 : 0;
    }
    return n;
  }

  std::string root_;
};

// A log block read from the lines of the dialogue log.
struct LogBlock {
  int figure = -1;
  std::vector<std::string> transcript;
};

// Reads the log blocks from `lines`, checking the structure of each.
std::vector<LogBlock> ParseLog(const std::vector<std::string>& lines) {
  static const std::regex date_line("^ {22}Дата - .+   \\|   Время -.+$");
  const std::string dashes(80, '-');
  const std::string underline = std::string(22, ' ') + std::string(30, '_');
  const std::string tildes = std::string(22, ' ') + std::string(30, '~');
  const std::string equals(53, '=');
  std::vector<LogBlock> blocks;
  size_t i = 0;
  while (i < lines.size()) {
    if (i + 6 > lines.size()) {
      ADD_FAILURE() << "a log block is cut short at line " << i;
      break;
    }
    EXPECT_EQ(lines[i], "") << "line " << i;
    EXPECT_EQ(lines[i + 1], dashes) << "line " << i + 1;
    EXPECT_EQ(lines[i + 2], underline) << "line " << i + 2;
    EXPECT_TRUE(std::regex_match(lines[i + 3], date_line))
        << "line " << i + 3 << ": " << lines[i + 3];
    EXPECT_EQ(lines[i + 4], tildes) << "line " << i + 4;
    LogBlock block;
    const std::string figure_prefix = "//" + kFigureLabel;
    if (StartsWith(lines[i + 5], figure_prefix)) {
      const std::string digits = lines[i + 5].substr(figure_prefix.size());
      EXPECT_TRUE(!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
        return c >= '0' && c <= '9';
      })) << lines[i + 5];
      block.figure = std::atoi(digits.c_str());
    } else {
      ADD_FAILURE() << "line " << i + 5 << ": " << lines[i + 5];
    }
    i += 6;
    while (i < lines.size() && lines[i] != equals) block.transcript.push_back(lines[i++]);
    EXPECT_LT(i, lines.size()) << "a log block has no closing line";
    ++i;
    blocks.push_back(std::move(block));
  }
  return blocks;
}

// The transcript lines of a dialogue of `displays` answered by `replies`.
std::vector<std::string> Transcript(const std::vector<std::string>& displays,
                                    const std::vector<std::string>& replies) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < displays.size(); ++i) {
    lines.push_back("USER:     " + displays[i]);
    lines.push_back("CPU:     " + (i < replies.size() ? replies[i] : std::string("<no reply>")));
  }
  return lines;
}

std::vector<std::string> UserLines(const std::vector<std::string>& transcript) {
  std::vector<std::string> users;
  for (const std::string& line : transcript) {
    if (StartsWith(line, "USER:     ")) users.push_back(line.substr(10));
  }
  return users;
}

size_t Occurrences(std::string_view text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size()))
    ++n;
  return n;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Puts one UTF-8 phrase in an exchange file as a copy of the program would:
// in CP1251, ended by CR LF, the whole file replaced at once.
void WriteExchange(const std::string& path, std::string_view utf8_phrase) {
  const std::string temp = fs::path(path).parent_path() / "seed.tmp";
  std::ofstream(temp, std::ios::binary) << Utf8ToCp1251(utf8_phrase) << "\r\n";
  fs::rename(temp, path);
}

// The display form of a UTF-8 phrase, as the log shows a phrase that was
// answered; the engine's rule, whose cases its own tests list.
std::string Display(std::string_view utf8) { return Cp1251ToUtf8(DisplayForm(Utf8ToCp1251(utf8))); }

// Checks the log block of a copy that talked alone through its exchange file:
// its first turn answered `seed` and every later one the reply before it,
// which the file held by then, and its replies are the ones it printed.
void ExpectAnsweredInTurn(const LogBlock& block, const std::string& seed,
                          const std::vector<std::string>& replies) {
  std::vector<std::string> displays = {Display(seed)};
  for (const std::string& reply : replies) displays.push_back(Display(reply));
  std::vector<std::string> expected = Transcript(displays, replies);
  expected.pop_back();  // no turn answered the last reply
  expected.pop_back();
  EXPECT_EQ(block.transcript, expected);
}

// ---------------------------------------------------------------------------

TEST_F(ConsoleTest, RepliesOneLinePerPhraseAndLogsTheDialogue) {
  const int figure = Figure();
  const std::vector<std::string> hello = Answers("ПРИВЕТ");
  const std::vector<std::string> how = Answers("КАК ДЕЛА");
  ASSERT_FALSE(hello.empty() || how.empty()) << "the starter associations have changed";
  auto p = Run("привет\n\nфраза альфа номер 1\r\n\r\nкак дела\n\n");
  EXPECT_TRUE(p->exited());
  EXPECT_EQ(p->exit_code(), 0);

  const std::vector<std::string> replies = p->OutLines();
  ASSERT_EQ(replies.size(), 3u) << p->out();
  for (const std::string& reply : replies) {
    EXPECT_TRUE(IsValidUtf8(reply) && HasNonAscii(reply)) << reply;
  }
  EXPECT_NE(std::find(hello.begin(), hello.end(), replies[0]), hello.end()) << replies[0];
  EXPECT_NE(std::find(how.begin(), how.end(), replies[2]), how.end()) << replies[2];

  // Standard error has the data folder and the start-up figure and nothing
  // else: no prompt on a pipe, no reply.
  EXPECT_EQ(p->err(), DataFolderNote() + kFigureLabel + std::to_string(figure) + "\n");

  // The new phrase was learned: into a pool, and as a key.
  EXPECT_EQ(PoolLines("Фраза альфа номер 1."), 1);
  EXPECT_EQ(KeyLines("ФРАЗА АЛЬФА НОМЕР 1."), 1);

  const std::vector<LogBlock> log = ParseLog(Knowledge("Log.Dornel"));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].figure, Figure());
  EXPECT_EQ(log[0].transcript,
            Transcript({"Привет.", "Фраза альфа номер 1.", "Как дела."}, replies));
}

TEST_F(ConsoleTest, EachRunAppendsItsLogBlockAfterTheOldOnes) {
  const int figure = Figure();
  auto first = Run("привет\n");
  const std::vector<std::string> after_first = Knowledge("Log.Dornel");
  auto second = Run("как дела\nфраза альфа номер 2\n");
  EXPECT_EQ(second->exit_code(), 0);

  const std::vector<std::string> lines = Knowledge("Log.Dornel");
  ASSERT_GT(lines.size(), after_first.size());
  EXPECT_TRUE(std::equal(after_first.begin(), after_first.end(), lines.begin()));
  const std::vector<LogBlock> log = ParseLog(lines);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].transcript, Transcript({"Привет."}, first->OutLines()));
  EXPECT_EQ(log[1].transcript,
            Transcript({"Как дела.", "Фраза альфа номер 2."}, second->OutLines()));
  EXPECT_EQ(log[0].figure, figure);
  EXPECT_EQ(log[1].figure, figure + 1);
  // The learned-phrase figure at start-up counts what earlier runs learned.
  EXPECT_EQ(second->err(), DataFolderNote() + kFigureLabel + std::to_string(figure) + "\n");
  auto third = Run("");
  EXPECT_EQ(third->err(), DataFolderNote() + kFigureLabel + std::to_string(figure + 1) + "\n");
}

TEST_F(ConsoleTest, EveryNonEmptyLineIsOneTurn) {
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::string> displays;
  } cases[] = {
      {"a last line without its line break", "привет\nкак дела", {"Привет.", "Как дела."}},
      {"only empty lines", "\n\r\n\n", {}},
      {"no input at all", "", {}},
      {"CR LF line ends", "привет\r\nкак дела\r\n", {"Привет.", "Как дела."}},
      {"a repeated phrase", "привет\nпривет\n", {"Привет.", "Привет."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshBase();
    auto p = Run(c.input);
    EXPECT_EQ(p->exit_code(), 0);
    EXPECT_EQ(p->OutLines().size(), c.displays.size()) << p->out();
    const std::vector<LogBlock> log = ParseLog(Knowledge("Log.Dornel"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].transcript, Transcript(c.displays, p->OutLines()));
  }
}

TEST_F(ConsoleTest, RepeatedPhraseIsAnsweredFromTheRepeatPool) {
  auto p = Run("привет\nпривет\n");
  ASSERT_EQ(p->OutLines().size(), 2u);
  const std::vector<std::string> repeats = Knowledge("Povtor.Dat");
  EXPECT_NE(std::find(repeats.begin(), repeats.end(), p->OutLines()[1]), repeats.end())
      << p->OutLines()[1];
}

TEST_F(ConsoleTest, FarewellEndsTheProgramRightAfterItsReply) {
  struct Case {
    const char* farewell;
    const char* display;
    bool ends;
  } cases[] = {
      {"пока", "Пока.", true},
      {"Пока.", "Пока.", true},
      {"ДО СВИДАНИЯ!", "ДО СВИДАНИЯ!", true},
      {"ну пока", "Ну пока.", true},
      {"Прощай!", "Прощай!", true},
      {"пока?", "Пока?", false},
      {"пока, друг", "Пока, друг.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.farewell);
    FreshBase();
    Process p(root_, {"--console"});
    // Standard input stays open after a farewell: the program must end by
    // itself, without waiting for the end of input.
    p.Feed(std::string("привет\n") + c.farewell + "\nфраза после прощания\n", !c.ends);
    ASSERT_TRUE(p.Finish(Clock::now() + kDeadline)) << "the program did not end";
    EXPECT_EQ(p.exit_code(), 0);
    const std::vector<std::string> replies = p.OutLines();
    const std::vector<LogBlock> log = ParseLog(Knowledge("Log.Dornel"));
    ASSERT_EQ(log.size(), 1u);
    if (c.ends) {
      EXPECT_EQ(replies.size(), 2u) << p.out();
      EXPECT_EQ(log[0].transcript, Transcript({"Привет.", c.display}, replies));
      EXPECT_EQ(KeyLines("ФРАЗА ПОСЛЕ ПРОЩАНИЯ."), 0);
    } else {
      EXPECT_EQ(replies.size(), 3u) << p.out();
      EXPECT_EQ(log[0].transcript,
                Transcript({"Привет.", c.display, "Фраза после прощания."}, replies));
    }
  }
}

TEST_F(ConsoleTest, MissingInsultPoolIsReportedAndTheDialogueGoesOn) {
  fs::remove(PathOf("X.Dat"));
  auto p = Run("привет\nты дура\nфраза альфа номер 3\n");
  EXPECT_EQ(p->exit_code(), 0);
  EXPECT_NE(p->err().find("Cannot open file Base\\X.Dat: no such file or directory\n"),
            std::string::npos)
      << p->err();
  const std::vector<std::string> replies = p->OutLines();
  ASSERT_EQ(replies.size(), 2u) << p->out();
  for (const std::string& reply : replies)
    EXPECT_EQ(p->err().find(reply), std::string::npos) << reply;
  EXPECT_EQ(KeyLines("ФРАЗА АЛЬФА НОМЕР 3."), 1);
  const std::vector<LogBlock> log = ParseLog(Knowledge("Log.Dornel"));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].transcript, Transcript({"Привет.", "Фраза альфа номер 3."}, replies));
}

TEST_F(ConsoleTest, NoPhraseIsTakenUntilTheKnowledgeCanBeLoaded) {
  const std::string words = RawBytes("Words.Dat");
  fs::remove(PathOf("Words.Dat"));
  Process p(root_, {"--console"});
  p.Feed("привет\n", false);
  // Once at start, once more for the phrase.
  const std::string failure = "Cannot open file Base\\Words.Dat: no such file or directory\n";
  const auto tried_twice = [&] {
    const size_t first = p.err().find(failure);
    return first != std::string::npos && p.err().find(failure, first + 1) != std::string::npos;
  };
  ASSERT_TRUE(Process::Pump({&p}, tried_twice, Clock::now() + kDeadline)) << p.err();
  EXPECT_NE(p.err().find("Cannot open file Base\\Words.dat: no such file or directory\n"),
            std::string::npos)
      << p.err();
  EXPECT_EQ(p.out(), "");  // the phrase was not answered

  std::ofstream(PathOf("Words.Dat"), std::ios::binary) << words;
  p.Feed("привет\n", true);
  ASSERT_TRUE(p.Finish(Clock::now() + kDeadline)) << p.err();
  EXPECT_EQ(p.exit_code(), 0);
  EXPECT_EQ(p.OutLines().size(), 1u) << p.out();
  EXPECT_NE(p.err().find("Загружено фраз выученных программой: " + std::to_string(Figure())),
            std::string::npos)
      << p.err();
}

// Input as the window's field takes it: characters CP1251 lacks are dropped,
// a line keeps its first 255 characters (said once however many are cut), a
// NUL is a character like any other, and a line that is not UTF-8 is refused
// with a note: no reply, nothing learned, nothing logged.
TEST_F(ConsoleTest, LinesAreTakenAsTheInputFieldTakesThem) {
  std::string long_phrase, kept = "Я", second_kept = "Вторая ";
  for (int i = 0; i < 100000; ++i) long_phrase += "я";
  for (int i = 1; i < 255; ++i) kept += "я";
  for (int i = 7; i < 255; ++i) second_kept += "я";
  const std::string nul_phrase("до\0после", 15);
  const std::vector<std::pair<std::string, std::string>> lines = {
      // {typed, logged display form; empty when the line is refused}
      {"фраза альфа номер 4", "Фраза альфа номер 4."},
      {"смайлик 😀 тут", "Смайлик  тут."},
      {"невалидно \xff\xfe тут", ""},
      {long_phrase, kept + "."},
      {"вторая " + long_phrase, second_kept + "."},
      {"обрыв \xd0", ""},
      {"суррогат \xed\xa0\x80", ""},
      {"переросток \xc0\xaf", ""},
      {nul_phrase, "Допосле."},  // control characters but the tab are dropped
      {"эск\x1b]0;T\x07 \xc2\x9b"
       "1\x7f",
       "Эск 1."},
      {"стрелки\x1b[D\x1b[C по\x1bOH вводу", "Стрелки по вводу."},  // keys sent down a pipe
      {"привет 😀", "Привет ."},
  };
  std::string input;
  std::vector<std::string> displays;
  for (const auto& [typed, display] : lines) {
    input += typed + "\n";
    if (!display.empty()) displays.push_back(display);
  }
  auto p = Run(input);
  EXPECT_EQ(p->exit_code(), 0);
  const std::vector<std::string> replies = p->OutLines();
  ASSERT_EQ(replies.size(), displays.size()) << p->out().substr(0, 2000);
  for (const std::string& reply : replies)
    EXPECT_TRUE(IsValidUtf8(reply) && !reply.empty()) << reply;
  EXPECT_EQ(Occurrences(p->err(), "Строка не в кодировке UTF-8, она не принята\n"), 4u) << p->err();
  EXPECT_EQ(Occurrences(p->err(), "Строка длиннее 255 знаков, остальное отброшено\n"), 1u)
      << p->err();

  const std::vector<LogBlock> log = ParseLog(Knowledge("Log.Dornel"));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(UserLines(log[0].transcript), displays);
  EXPECT_EQ(PoolLines("Смайлик  тут."), 1);
  for (const char* file : {"W1.Dat", "W2.Dat", "Words.Dat"}) {
    for (const std::string& line : Knowledge(file)) {
      for (const char* refused :
           {"евалидно", "ЕВАЛИДНО", "брыв", "БРЫВ", "уррогат", "УРРОГАТ", "ерерост", "ЕРЕРОСТ"})
        EXPECT_EQ(line.find(refused), std::string::npos) << file << ": " << line;
    }
  }
}

TEST_F(ConsoleTest, InterruptEndsTheProgramWithoutALogBlock) {
  const std::string log_before = RawBytes("Log.Dornel");
  Process p(root_, {"--console"});
  p.Feed("привет\n", false);
  ASSERT_TRUE(Process::Pump(
      {&p}, [&] { return p.out().find('\n') != std::string::npos; }, Clock::now() + kDeadline))
      << "no reply came";
  ASSERT_EQ(::kill(p.pid(), SIGINT), 0);
  ASSERT_TRUE(p.Finish(Clock::now() + kDeadline)) << "the program did not end on SIGINT";
  EXPECT_TRUE(p.signal() == SIGINT || (p.exited() && p.exit_code() != 0))
      << "exit code " << p.exit_code() << ", signal " << p.signal();
  EXPECT_EQ(RawBytes("Log.Dornel"), log_before);
}

TEST_F(ConsoleTest, LogThatCannotBeWrittenGivesExitCodeOne) {
  fs::remove(PathOf("Log.Dornel"));
  fs::create_directory(PathOf("Log.Dornel"));
  auto p = Run("привет\n");
  EXPECT_EQ(p->exit_code(), 1);
  EXPECT_EQ(p->OutLines().size(), 1u);
  EXPECT_NE(p->err().find("Cannot open file Base\\Log.Dornel: not a regular file\n"),
            std::string::npos)
      << p->err();
}

TEST_F(ConsoleTest, CommandLine) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* out_holds;  // nullptr: standard output stays empty
    const char* err_holds;  // nullptr: standard error stays empty
  } cases[] = {
      {{"--help"}, 0, "Usage: sobesednik", nullptr},
      {{"-h"}, 0, "Usage: sobesednik", nullptr},
      {{"--version"}, 0, "sobesednik ", nullptr},
      {{"--bogus"}, 2, nullptr, "--bogus"},
      {{"--console", "extra"}, 2, nullptr, "extra"},
      {{"--console", "--data"}, 2, nullptr, "--data needs a folder"},
      {{"--console", "--data=no such folder"}, 1, nullptr, "--data: no such folder: "},
  };
  const std::string log_before = RawBytes("Log.Dornel");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    auto p = Run("привет\n", c.args);
    EXPECT_EQ(p->exit_code(), c.exit_code);
    if (c.out_holds == nullptr) {
      EXPECT_EQ(p->out(), "");
    } else {
      EXPECT_NE(p->out().find(c.out_holds), std::string::npos) << p->out();
    }
    if (c.err_holds == nullptr) {
      EXPECT_EQ(p->err(), "");
    } else {
      EXPECT_NE(p->err().find(c.err_holds), std::string::npos) << p->err();
    }
    // None of them starts a dialogue.
    EXPECT_EQ(RawBytes("Log.Dornel"), log_before);
  }
}

// Two copies talk at once on one knowledge folder. Every phrase is new and,
// after each copy's first (which comes before any reply and teaches nothing),
// reaches learning: each must end up once as a key of the association file
// and once in a pool. The phrases hold no key of the starter associations and
// no insult or topic word, and stay far below the long-phrase length.
TEST_F(ConsoleTest, TwoCopiesOnOneFolderLoseNoLearnedPhrase) {
  constexpr int kPhrases = 30;
  const size_t words_before = Knowledge("Words.Dat").size();
  const size_t pools_before = Knowledge("W1.Dat").size() + Knowledge("W2.Dat").size();

  // Each copy's name as typed, and in the capitals of a learned key.
  const std::map<std::string, std::string> names = {{"альфа", "АЛЬФА"}, {"бета", "БЕТА"}};
  std::vector<std::unique_ptr<Process>> copies;
  std::map<std::string, std::vector<std::string>> displays, keys;  // by name
  for (const auto& [name, capitals] : names) {
    std::string input;
    for (int i = 1; i <= kPhrases; ++i) {
      input += "фраза " + name + " номер " + std::to_string(i) + "\n";
      displays[name].push_back("Фраза " + name + " номер " + std::to_string(i) + ".");
      keys[name].push_back("ФРАЗА " + capitals + " НОМЕР " + std::to_string(i) + ".");
    }
    copies.push_back(std::make_unique<Process>(root_, std::vector<std::string>{"--console"}));
    copies.back()->Feed(input, true);
  }
  const auto deadline = Clock::now() + kDeadline;
  ASSERT_TRUE(Process::Pump({copies[0].get(), copies[1].get()}, nullptr, deadline))
      << "the copies did not end";
  for (auto& copy : copies) {
    ASSERT_TRUE(copy->Wait(deadline));
    EXPECT_EQ(copy->exit_code(), 0) << copy->err();
    EXPECT_EQ(copy->OutLines().size(), static_cast<size_t>(kPhrases)) << copy->err();
    EXPECT_EQ(copy->err().find("Cannot"), std::string::npos) << copy->err();
  }

  for (const auto& [name, capitals] : names) {
    for (int i = 0; i < kPhrases; ++i) {
      const std::string& display = displays[name][static_cast<size_t>(i)];
      const std::string& key = keys[name][static_cast<size_t>(i)];
      EXPECT_EQ(KeyLines(key), i == 0 ? 0 : 1) << key;
      EXPECT_EQ(PoolLines(display), i == 0 ? 0 : 1) << display;
    }
  }
  EXPECT_EQ(Knowledge("Words.Dat").size(), words_before + 2 * (kPhrases - 1));
  EXPECT_EQ(Knowledge("W1.Dat").size() + Knowledge("W2.Dat").size(),
            pools_before + 2 * (kPhrases - 1));

  // Both log blocks are there, each with its copy's whole dialogue in order.
  const std::vector<LogBlock> log = ParseLog(Knowledge("Log.Dornel"));
  ASSERT_EQ(log.size(), 2u);
  const bool alpha_first =
      !log[0].transcript.empty() && log[0].transcript[0].find("альфа") != std::string::npos;
  const Process& first = *copies[alpha_first ? 0 : 1];
  const Process& second = *copies[alpha_first ? 1 : 0];
  EXPECT_EQ(log[0].transcript,
            Transcript(displays[alpha_first ? "альфа" : "бета"], first.OutLines()));
  EXPECT_EQ(log[1].transcript,
            Transcript(displays[alpha_first ? "бета" : "альфа"], second.OutLines()));
  EXPECT_EQ(log[1].figure, static_cast<int>(words_before) + 2 * (kPhrases - 1) - 1);
}

// --- the Cpu\Cpu mode ---------------------------------------------------------

const std::string kSeed = "Давай поговорим о погоде";

std::string ModeNote(const std::string& path, int interval) {
  return "Режим Cpu\\Cpu: файл обмена " + path + ", интервал " + std::to_string(interval) + " мс\n";
}

// In a Russian locale the system's reason reads in Russian: strerror's
// UTF-8 is converted once, not taken for CP1251 and converted again.
TEST_F(ConsoleTest, CpuCpuReasonsReadRightInARussianLocale) {
  const std::string& locales = RussianLocaleFolder();
  ASSERT_FALSE(locales.empty());
  Process p(root_, {"--cpu-cpu"}, {"LOCPATH=" + locales, "LANG=ru_RU.UTF-8", "LC_ALL=ru_RU.UTF-8"});
  const std::string missing = "Cannot open file Txt.Dat: нет такого файла или каталога\n";
  EXPECT_TRUE(Process::Pump(
      {&p}, [&] { return Occurrences(p.err(), missing) > 0; }, Clock::now() + kDeadline))
      << p.err();
  p.Feed("", true);
  EXPECT_TRUE(p.Finish(Clock::now() + kDeadline));
}

// Two copies share one folder and its exchange file "Txt.Dat". The file is
// missing at first; once it holds a phrase they answer each other, each turn
// answering one whole reply that one of them printed, until their input ends.
TEST_F(ConsoleTest, CpuCpuCopiesTalkThroughOneExchangeFile) {
  const std::string exchange = root_ + "/Txt.Dat";
  const auto started = Clock::now();
  Process a(root_, {"--console", "--cpu-cpu", "--interval", "20"});
  Process b(root_, {"--console", "--cpu-cpu", "--interval", "20"});
  const std::vector<Process*> both = {&a, &b};

  // The first tick, 3 s after start, finds no file; both go on.
  const std::string missing = "Cannot open file Txt.Dat: no such file or directory\n";
  ASSERT_TRUE(Process::Pump(
      both, [&] { return Occurrences(a.err(), missing) > 0 && Occurrences(b.err(), missing) > 0; },
      Clock::now() + kDeadline))
      << a.err() << b.err();
  EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(kFirstExchangeTick));
  EXPECT_EQ(a.out() + b.out(), "");

  WriteExchange(exchange, kSeed);
  std::set<std::string> seen;  // every content of the exchange file met meanwhile
  const auto talked = [&] {
    seen.insert(FileBytes(exchange));
    return a.OutLines().size() >= 8 && b.OutLines().size() >= 8;
  };
  ASSERT_TRUE(Process::Pump(both, talked, Clock::now() + kDeadline))
      << a.OutLines().size() << " and " << b.OutLines().size() << " replies\n"
      << a.err() << b.err();
  a.Feed("", true);
  b.Feed("", true);
  const auto deadline = Clock::now() + kDeadline;
  ASSERT_TRUE(Process::Pump(both, nullptr, deadline)) << "the copies did not end";
  ASSERT_TRUE(a.Wait(deadline) && b.Wait(deadline));

  std::set<std::string> said = {kSeed};  // what either copy wrote to the file
  for (const Process* p : both) {
    EXPECT_EQ(p->exit_code(), 0) << p->err();
    const std::vector<std::string> replies = p->OutLines();
    said.insert(replies.begin(), replies.end());
    // Messages apart, a missing file is all that was reported, and once.
    std::istringstream err(p->err());
    for (std::string line; std::getline(err, line);) {
      EXPECT_TRUE(line + "\n" == DataFolderNote() || StartsWith(line, kFigureLabel) ||
                  line + "\n" == ModeNote("Txt.Dat", 20) || line + "\n" == missing)
          << line;
    }
    EXPECT_EQ(Occurrences(p->err(), missing), 1u) << p->err();
  }

  // The file only ever held one whole line, the seed or a printed reply.
  for (const std::string& content : seen) {
    ASSERT_TRUE(content.ends_with("\r\n")) << content;
    const std::string text = Cp1251ToUtf8(content.substr(0, content.size() - 2));
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_EQ(said.count(text), 1u) << text;
  }
  // The last reply written is the last one its copy printed.
  const std::string last = Cp1251ToUtf8(FileBytes(exchange));
  EXPECT_TRUE(last == a.OutLines().back() + "\r\n" || last == b.OutLines().back() + "\r\n") << last;

  // Each copy logged its own replies, each answering the seed, a reply of
  // the other copy, or one of its own earlier replies.
  const std::vector<LogBlock> log = ParseLog(Knowledge("Log.Dornel"));
  ASSERT_EQ(log.size(), 2u);
  std::set<const Process*> logged;
  for (const LogBlock& block : log) {
    const std::vector<std::string> users = UserLines(block.transcript);
    const Process* self = nullptr;
    for (const Process* p : both) {
      if (users.size() == p->OutLines().size() &&
          block.transcript == Transcript(users, p->OutLines()))
        self = p;
    }
    ASSERT_NE(self, nullptr) << "a log block holds replies neither copy printed";
    logged.insert(self);
    const Process* other = self == &a ? &b : &a;
    std::set<std::string> answerable = {Display(kSeed)};
    for (const std::string& reply : other->OutLines()) answerable.insert(Display(reply));
    for (size_t i = 0; i < users.size(); ++i) {
      EXPECT_EQ(answerable.count(users[i]), 1u) << "turn " << i << " answered " << users[i];
      answerable.insert(Display(self->OutLines()[i]));
    }
  }
  EXPECT_EQ(logged.size(), 2u);
}

// A typed line makes the copy answer the exchange buffer at once, not the
// line: before the first read the buffer holds the built-in insult list, whose
// reply replaces what the file held and so starts a talk; after a read, the
// text read, which here is the copy's own last reply.
TEST_F(ConsoleTest, CpuCpuTypedLineAnswersTheExchangeAtOnce) {
  WriteExchange(root_ + "/Txt.Dat", kSeed);
  Process p(root_, {"--cpu-cpu", "--interval", "60000"});
  p.Feed("привет\n", false);
  ASSERT_TRUE(Process::Pump(
      {&p}, [&] { return !p.OutLines().empty(); }, Clock::now() + kDeadline))
      << p.err();
  // The first read, 3 s after the start, finds that reply and answers it;
  // from then on the ticks come at the interval, a minute away.
  Process::Pump({&p}, nullptr, Clock::now() + std::chrono::milliseconds(kFirstExchangeTick + 1000));
  EXPECT_EQ(p.OutLines().size(), 2u) << p.out();
  p.Feed("как дела\n", false);
  ASSERT_TRUE(Process::Pump(
      {&p}, [&] { return p.OutLines().size() >= 3; }, Clock::now() + kDeadline))
      << p.err();
  p.Feed("", true);
  ASSERT_TRUE(p.Finish(Clock::now() + kDeadline));
  EXPECT_EQ(p.exit_code(), 0) << p.err();
  EXPECT_EQ(Cp1251ToUtf8(FileBytes(root_ + "/Txt.Dat")), p.OutLines().back() + "\r\n");
  const std::vector<LogBlock> log = ParseLog(Knowledge("Log.Dornel"));
  ASSERT_EQ(log.size(), 1u);
  LogBlock block = log[0];
  const std::vector<std::string> out = p.OutLines();
  ASSERT_GE(block.transcript.size(), 2u);
  EXPECT_TRUE(StartsWith(block.transcript[0], "USER:     ")) << block.transcript[0];
  EXPECT_NE(block.transcript[0].find("ЖЕРТВА АБОРТА"), std::string::npos) << block.transcript[0];
  EXPECT_EQ(block.transcript[1], "CPU:     " + out.front());
  // The seed was never read; every later turn answered the reply before it.
  block.transcript.erase(block.transcript.begin(), block.transcript.begin() + 2);
  ExpectAnsweredInTurn(block, out.front(), {out.begin() + 1, out.end()});
}

// A farewell read from the exchange is answered, written and printed, and
// ends the program with its log, though its input is still open. The path
// has Cyrillic letters and "/" between folders.
TEST_F(ConsoleTest, CpuCpuFarewellFromTheExchangeEndsTheProgram) {
  fs::create_directory(root_ + "/папка");
  WriteExchange(root_ + "/папка/обмен.dat", "Пока.");
  Process p(root_, {"--cpu-cpu", "--exchange", "папка/обмен.dat", "--interval", "20"});
  ASSERT_TRUE(p.Finish(Clock::now() + kDeadline)) << "the program did not end; stderr:\n"
                                                  << p.err();
  EXPECT_EQ(p.exit_code(), 0) << p.err();
  ASSERT_EQ(p.OutLines().size(), 1u) << p.out();
  EXPECT_NE(p.err().find(ModeNote("папка/обмен.dat", 20)), std::string::npos) << p.err();
  EXPECT_EQ(Cp1251ToUtf8(FileBytes(root_ + "/папка/обмен.dat")), p.OutLines()[0] + "\r\n");
  const std::vector<LogBlock> log = ParseLog(Knowledge("Log.Dornel"));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].transcript, Transcript({"Пока."}, p.OutLines()));
}

const std::string kIntoTheFolder =
    "--exchange: the path names a file of the knowledge folder, which the exchange would "
    "overwrite: ";

TEST_F(ConsoleTest, CpuCpuCommandLineErrors) {
  const std::string range = "--interval must be a whole number of milliseconds from 1 to 60000: ";
  struct Case {
    std::vector<std::string> args;
    std::string err_holds;
  } cases[] = {
      {{"--cpu-cpu", "--interval", "0"}, range + "0"},
      {{"--cpu-cpu", "--interval", "60001"}, range + "60001"},
      {{"--cpu-cpu", "--interval=abc"}, range + "abc"},
      {{"--cpu-cpu", "--interval", "-5"}, range + "-5"},
      {{"--cpu-cpu", "--interval", "2.5"}, range + "2.5"},
      {{"--cpu-cpu", "--interval", "99999999999999999999"}, range + "99999999999999999999"},
      {{"--cpu-cpu", "--interval"}, "--interval needs a number of milliseconds"},
      {{"--cpu-cpu", "--exchange"}, "--exchange needs a path"},
      {{"--cpu-cpu", "--exchange", "--interval", "5"}, "--exchange needs a path"},
      {{"--cpu-cpu", "--exchange="}, "--exchange needs a path"},
      {{"--cpu-cpu", "--exchange", "файл😀.dat"},
       "--exchange: the path has characters that code page 1251 cannot hold: файл😀.dat"},
      {{"--interval", "5"}, "--interval is accepted only with --cpu-cpu"},
      {{"--console", "--exchange", "x.dat"}, "--exchange is accepted only with --cpu-cpu"},
      {{"--cpu-cpu", "--bogus"}, "unknown argument: --bogus"},
      {{"--cpu-cpu", "--exchange", "Base\\Words.Dat"}, kIntoTheFolder + "Base\\Words.Dat"},
      {{"--cpu-cpu", "--exchange=base/words.dat"}, kIntoTheFolder + "base/words.dat"},
      {{"--cpu-cpu", "--exchange", "./BASE/Новый.dat"}, kIntoTheFolder + "./BASE/Новый.dat"},
  };
  const std::string log_before = RawBytes("Log.Dornel");
  const std::string words_before = RawBytes("Words.Dat");
  for (const Case& c : cases) {
    std::string command;
    for (const std::string& arg : c.args) command += " " + arg;
    SCOPED_TRACE(command);
    auto p = Run("привет\n", c.args);
    EXPECT_EQ(p->exit_code(), 2);
    EXPECT_EQ(p->out(), "");
    EXPECT_NE(p->err().find("sobesednik: " + c.err_holds + "\n"), std::string::npos) << p->err();
    EXPECT_EQ(RawBytes("Log.Dornel"), log_before);
    EXPECT_EQ(RawBytes("Words.Dat"), words_before);
  }
}

// What another user can put at the exchange path: a FIFO (which once held
// the program in open() for good), a link to the owner's private file (which
// it once read, answered and learned), a file far larger than a reply. Each
// is refused with its reason at every tick, reported once, and the end of
// input still ends the program.
TEST_F(ConsoleTest, CpuCpuRefusesHostileExchangeFiles) {
  const std::string secret = "Секретная строка владельца";
  WriteExchange(root_ + "/private.txt", secret);
  struct Case {
    const char* what;
    std::function<void(const std::string&)> plant;
    const char* reason;
  } cases[] = {
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       "not a regular file"},
      {"a link to a private file",
       [&](const std::string& path) { fs::create_symlink(root_ + "/private.txt", path); },
       "a symbolic link"},
      {"a file of 70 KiB",
       [](const std::string& path) { std::ofstream(path) << std::string(70 << 10, 'a'); },
       "larger than 64 KiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(root_ + "/Txt.Dat");
    c.plant(root_ + "/Txt.Dat");
    Process p(root_, {"--cpu-cpu", "--interval", "20"});
    const std::string failure = std::string("Cannot open file Txt.Dat: ") + c.reason + "\n";
    ASSERT_TRUE(Process::Pump(
        {&p}, [&] { return Occurrences(p.err(), failure) > 0; }, Clock::now() + kDeadline))
        << p.err();
    Process::Pump({&p}, nullptr, Clock::now() + std::chrono::milliseconds(300));
    p.Feed("", true);
    ASSERT_TRUE(p.Finish(Clock::now() + kDeadline)) << "the program did not end; stderr:\n"
                                                    << p.err();
    EXPECT_EQ(p.exit_code(), 0) << p.err();
    EXPECT_EQ(p.out(), "");
    EXPECT_EQ(Occurrences(p.err(), failure), 1u) << p.err();
    EXPECT_EQ(Cp1251ToUtf8(FileBytes(root_ + "/private.txt")), secret + "\r\n");
    for (const char* file : {"Log.Dornel", "Words.Dat", "W1.Dat", "W2.Dat"}) {
      for (const std::string& line : Knowledge(file)) {
        EXPECT_EQ(line.find("Секретная"), std::string::npos) << file;
      }
    }
  }
}

// Saves keep the mode the owner gave a file: a private log stays private,
// and an association file made read-only is not replaced; the failure
// says why.
TEST_F(ConsoleTest, SavesKeepTheModeOfKnowledgeFiles) {
  fs::permissions(PathOf("Log.Dornel"), fs::perms(0600));
  fs::permissions(PathOf("Words.Dat"), fs::perms(0444));
  const std::string words_before = RawBytes("Words.Dat");
  auto p = Run("фраза альфа номер 3\nкак тебя зовут?\nфраза альфа номер 4\n");
  EXPECT_EQ(p->exit_code(), 0) << p->err();
  EXPECT_NE(p->err().find("Cannot create file Base\\Words.Dat: the file is read-only\n"),
            std::string::npos)
      << p->err();
  EXPECT_EQ(fs::status(PathOf("Log.Dornel")).permissions(), fs::perms(0600));
  EXPECT_EQ(ParseLog(Knowledge("Log.Dornel")).size(), 1u);
  EXPECT_EQ(fs::status(PathOf("Words.Dat")).permissions(), fs::perms(0444));
  EXPECT_EQ(RawBytes("Words.Dat"), words_before);
}

// Temporary files that killed saves left in the folder are gone after the
// next start; nothing else is touched.
TEST_F(ConsoleTest, StartRemovesTheTemporariesOfKilledSaves) {
  std::ofstream(PathOf("W2.Dat.tmp.4242.0")) << "left by a kill";
  std::ofstream(PathOf("Log.Dornel.tmp.7x0k2m9q4a1z")) << "left by a kill";
  std::ofstream(PathOf("notes.tmp")) << "the owner's";
  std::vector<std::string> before;
  for (const auto& entry : fs::directory_iterator(root_ + "/Base")) {
    before.push_back(entry.path().filename().string());
  }
  auto p = Run("");
  EXPECT_EQ(p->exit_code(), 0) << p->err();
  std::vector<std::string> after;
  for (const auto& entry : fs::directory_iterator(root_ + "/Base")) {
    after.push_back(entry.path().filename().string());
  }
  std::erase(before, "W2.Dat.tmp.4242.0");
  std::erase(before, "Log.Dornel.tmp.7x0k2m9q4a1z");
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
}

// Replies and messages never carry a control character to the terminal, in
// either mode; the files keep their bytes. The reply comes from an
// association planted with escape sequences, the message names an exchange
// file whose path holds them.
TEST_F(ConsoleTest, NoControlCharacterReachesTheTerminal) {
  const std::string shown = "Ок\uFFFD]2титул\uFFFD\uFFFD[2J\uFFFD\u203A\uFFFD конец\uFFFD!";
  {
    KnowledgeFolder folder(DefaultFileSystem(), root_);
    LineList words;
    ASSERT_TRUE(folder.Load("Base\\Words.Dat", &words).ok());
    LineList planted;
    planted.Append(words.Entry(0));
    planted.Append(Utf8ToCp1251("ЗАГОЛОВОК^") + Utf8ToCp1251("Ок") + "\x1b]2" +
                   Utf8ToCp1251("титул") + "\x07\x1b[2J\x7f\x9b\x98" + Utf8ToCp1251(" конец") +
                   "\t!");
    for (int i = 1; i < words.Count(); ++i) planted.Append(words.Entry(i));
    ASSERT_TRUE(folder.Save("Base\\Words.Dat", planted).ok());
  }
  const auto expect_clean = [](const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                      static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                      static_cast<unsigned char>(text[i + 1]) <= 0x9F;
      EXPECT_FALSE((c < 0x20 && c != '\n') || c == 0x7F || c1) << "byte " << i << " of:\n" << text;
    }
  };

  auto p = Run("заголовок\n");
  EXPECT_EQ(p->OutLines(), std::vector<std::string>{shown});
  expect_clean(p->out());
  expect_clean(p->err());
  // The log keeps the reply as it was.
  const std::vector<LogBlock> log = ParseLog(Knowledge("Log.Dornel"));
  ASSERT_EQ(log.size(), 1u);
  ASSERT_EQ(log[0].transcript.size(), 2u);
  EXPECT_NE(log[0].transcript[1].find("\x1b[2J\x7f"), std::string::npos);

  // Cpu\Cpu: the exchange file gets the raw reply, the terminal its clean
  // form; a missing exchange file with escapes in its name is named cleanly.
  WriteExchange(root_ + "/Txt.Dat", "заголовок");
  Process cpu(root_, {"--cpu-cpu", "--interval", "60000"});
  ASSERT_TRUE(Process::Pump(
      {&cpu}, [&] { return !cpu.OutLines().empty(); }, Clock::now() + kDeadline))
      << cpu.err();
  cpu.Feed("", true);
  ASSERT_TRUE(cpu.Finish(Clock::now() + kDeadline));
  EXPECT_EQ(cpu.OutLines(), std::vector<std::string>{shown});
  expect_clean(cpu.out());
  EXPECT_EQ(FileBytes(root_ + "/Txt.Dat"), Utf8ToCp1251("Ок") + "\x1b]2" + Utf8ToCp1251("титул") +
                                               "\x07\x1b[2J\x7f\x9b\x98" + Utf8ToCp1251(" конец") +
                                               "\t!\r\n");

  Process named(root_, {"--cpu-cpu", "--exchange", "x\x1b[2J\x1b]0;y\x07.dat"});
  const std::string missing =
      "Cannot open file x\uFFFD[2J\uFFFD]0;y\uFFFD.dat: no such file or directory\n";
  ASSERT_TRUE(Process::Pump(
      {&named}, [&] { return named.err().find(missing) != std::string::npos; },
      Clock::now() + kDeadline))
      << named.err();
  named.Feed("", true);
  ASSERT_TRUE(named.Finish(Clock::now() + kDeadline));
  expect_clean(named.err());
  EXPECT_NE(named.err().find(ModeNote("x\uFFFD[2J\uFFFD]0;y\uFFFD.dat", 1000)), std::string::npos)
      << named.err();
}

}  // namespace
}  // namespace sobesednik
