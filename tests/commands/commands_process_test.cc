// The knowledge commands as real processes of the built program: the help
// that lists them, exit codes, the data folder and failures they report,
// standard input, and Ctrl+C in the middle of a long `learn` and of one from
// a pipe that never ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "knowledge/knowledge_folder.h"
#include "platform/file_system.h"
#include "tests/fakes/temp_folder.h"

#ifndef SOBESEDNIK_BINARY
#error "SOBESEDNIK_BINARY must name the built program"
#endif

extern char** environ;

namespace sobesednik {
namespace {

// The program started in `folder` with standard input from `input` (a path
// in the folder, or /dev/null) and its output in the folder's "out" and "err".
pid_t Start(const TempFolder& folder, const std::vector<std::string>& args,
            const std::string& input = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string in = input == "/dev/null" ? input : folder / input;
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (folder / "out").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (folder / "err").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
  std::vector<std::string> words = {SOBESEDNIK_BINARY};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, SOBESEDNIK_BINARY, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunProgram(const TempFolder& folder, const std::vector<std::string>& args,
               const std::string& input = "/dev/null") {
  return Wait(Start(folder, args, input));
}

void CopyStarter(const TempFolder& folder, const std::string& to = "Base") {
  const char* source = std::getenv("SOBESEDNIK_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::filesystem::create_directories(folder / to);
  std::filesystem::copy(std::string(source) + "/Base", folder / to);
}

int Entries(const TempFolder& folder, const char* name) {
  LineList list;
  EXPECT_TRUE(KnowledgeFolder(DefaultFileSystem(), folder.path()).Load(name, &list).ok());
  return list.Count();
}

TEST(CommandsProcessTest, HelpListsTheCommandsAndUsageErrorsExit2) {
  TempFolder folder;
  ASSERT_EQ(RunProgram(folder, {"--help"}), 0);
  for (const char* command : {"learn", "show", "stats", "forget", "export"}) {
    EXPECT_NE(folder.Read("out").find(std::string("\n  ") + command + " "), std::string::npos)
        << command;
  }
  EXPECT_EQ(RunProgram(folder, {"forget", "--help"}), 0);
  EXPECT_EQ(folder.Read("out").rfind("Usage: sobesednik forget", 0), 0u);
  EXPECT_EQ(RunProgram(folder, {"show", "W1", "--no-such-option"}), 2);
  EXPECT_NE(folder.Read("err").find("unknown option: --no-such-option"), std::string::npos);
  // A --data folder that is not there, and a Base without the file: failures,
  // with the program's messages.
  EXPECT_EQ(RunProgram(folder, {"show", "W1", "--data", "missing"}), 1);
  EXPECT_NE(folder.Read("err").find("missing"), std::string::npos) << folder.Read("err");
  std::filesystem::create_directory(folder / "Base");
  EXPECT_EQ(RunProgram(folder, {"show", "W1"}), 1);
  EXPECT_NE(folder.Read("err").find("\nCannot open file Base\\W1.Dat: "), std::string::npos)
      << folder.Read("err");
}

// The program's own messages echo arguments and paths with their control
// characters shown as U+FFFD: an unknown argument, and the console's line
// naming a data folder whose name holds an escape sequence.
TEST(CommandsProcessTest, MessagesShowControlCharactersAsTheStandIn) {
  TempFolder folder;
  const std::string escape = "\x1b]0;T\x07", shown = "\uFFFD]0;T\uFFFD";
  EXPECT_EQ(RunProgram(folder, {"--bogus" + escape}), 2);
  const std::string err = folder.Read("err");
  EXPECT_EQ(err.substr(0, err.find('\n') + 1),
            "sobesednik: unknown argument: --bogus" + shown + "\n");
  CopyStarter(folder, "d" + escape + "/Base");
  EXPECT_EQ(RunProgram(folder, {"--console", "--data", "d" + escape}), 0);
  EXPECT_NE(folder.Read("err").find("d" + shown + " (given with --data)\n"), std::string::npos)
      << folder.Read("err");
  EXPECT_EQ(folder.Read("err").find('\x1b'), std::string::npos);
}

// Every command that reaches the knowledge says first which data folder it
// uses and why, as the console does; every failure says why it failed.
TEST(CommandsProcessTest, CommandsNameTheirDataFolderAndTheReasonOfAFailure) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::function<void(const TempFolder&)> spoil;  // null: the starter as it is
    int code;
    const char* data_line;  // null: the command fails before it chooses one
    const char* last_line;
  };
  const Case cases[] = {
      {"show from the working folder",
       {"show", "Pause"},
       nullptr,
       0,
       " (the working folder holds Base)\n",
       nullptr},
      {"stats with --data",
       {"stats", "--data", "."},
       nullptr,
       0,
       " (given with --data)\n",
       nullptr},
      {"a file that is a folder",
       {"show", "W2"},
       [](const TempFolder& f) {
         std::filesystem::remove(f / "Base/W2.Dat");
         std::filesystem::create_directory(f / "Base/W2.Dat");
       },
       1,
       " (the working folder holds Base)\n",
       "Cannot open file Base\\W2.Dat: not a regular file\n"},
      {"a read-only pool",
       {"learn", "text.txt"},
       [](const TempFolder& f) {
         std::filesystem::permissions(f / "Base/W2.Dat", std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::group_read |
                                                             std::filesystem::perms::others_read);
       },
       1,
       " (the working folder holds Base)\n",
       "Cannot create file Base\\W2.Dat: the file is read-only\n"},
      {"a text that is not there",
       {"learn", "missing.txt"},
       nullptr,
       1,
       nullptr,
       "Cannot open file missing.txt: no such file or directory\n"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    CopyStarter(folder);
    folder.Write("text.txt", "Погода хорошая.\nДа, отличная.\n");
    if (c.spoil) c.spoil(folder);
    EXPECT_EQ(RunProgram(folder, c.args), c.code) << c.what;
    const std::string err = folder.Read("err");
    if (c.data_line != nullptr) {
      EXPECT_EQ(err.rfind("sobesednik: data folder ", 0), 0u) << c.what << ": " << err;
      const size_t end = err.find('\n');
      EXPECT_TRUE(std::string_view(err).substr(0, end + 1).ends_with(c.data_line))
          << c.what << ": " << err;
    } else {
      EXPECT_EQ(err.find("data folder"), std::string::npos) << c.what << ": " << err;
    }
    if (c.last_line != nullptr) {
      EXPECT_TRUE(err.ends_with(c.last_line)) << c.what << ": " << err;
    } else {
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
    }
  }
}

TEST(CommandsProcessTest, LearnFromStandardInputIntoTheDataFolder) {
  TempFolder folder;
  CopyStarter(folder, "knowledge/Base");
  folder.Write("input.txt", "Погода хорошая.\nДа, отличная.\n");
  const int words = Entries(folder, "knowledge/Base\\Words.Dat");
  ASSERT_EQ(RunProgram(folder, {"learn", "--data", "knowledge", "-"}, "input.txt"), 0)
      << folder.Read("err");
  EXPECT_EQ(folder.Read("out"),
            "learn: 2 lines read; phrases added: 0 to W1, 1 to W2; 1 keys added; 0 answers "
            "added\n");
  EXPECT_EQ(Entries(folder, "knowledge/Base\\Words.Dat"), words + 1);
}

// Whether process `pid` holds SIGINT back (learn's guard is in place).
bool HoldsInterruptBack(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigBlk:", 0) == 0) {
      return (std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1;
    }
  }
  return false;
}

// Ctrl+C comes as soon as learn holds it back, which it does before it reads
// its texts, and while the test holds the folder's lock: learn then learns
// one batch, saves it and stops, however fast it learns.
TEST(CommandsProcessTest, CtrlCStopsAfterABatchIsSaved) {
  TempFolder folder;
  CopyStarter(folder);
  // Far more distinct lines than one batch of about 0.7 s can learn: a fast
  // machine learns a million in less.
  constexpr int kLines = 4000000;
  std::string text;
  for (int i = 0; i < kLines; ++i) text += "строка номер " + std::to_string(i) + "\n";
  folder.Write("big.txt", text);

  std::unique_ptr<FileLock> lock;
  ASSERT_TRUE(
      DefaultFileSystem().LockFolder(folder / "Base", std::chrono::milliseconds(1000), &lock).ok());
  const pid_t pid = Start(folder, {"learn", "big.txt"});
  ASSERT_GT(pid, 0);  // never a signal to every process (-1)
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!HoldsInterruptBack(pid) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(::kill(pid, SIGINT), 0);
  lock.reset();
  const int code = Wait(pid);
  const std::string err = folder.Read("err");
  EXPECT_EQ(code, 130) << err;
  EXPECT_NE(err.find("stopped by Ctrl+C"), std::string::npos) << err;
  // What was saved is whole, and is part of the text.
  const int learned = Entries(folder, "Base\\Words.Dat");
  EXPECT_GT(learned, 26);
  EXPECT_LT(learned, kLines);
  EXPECT_NE(folder.Read("out").find("lines read"), std::string::npos);
}

// Ctrl+C comes as soon as export holds it back, while the test holds the
// folder's lock: the export then stops before anything is renamed, and the
// folder it was to write into holds what it held, nothing beside.
TEST(CommandsProcessTest, CtrlCStopsAnExportAndLeavesItsFolderAsItWas) {
  TempFolder folder;
  CopyStarter(folder);
  folder.Write("dest/W2.Dat", "mine\n");
  std::unique_ptr<FileLock> lock;
  ASSERT_TRUE(
      DefaultFileSystem().LockFolder(folder / "Base", std::chrono::milliseconds(1000), &lock).ok());
  const pid_t pid = Start(folder, {"export", "dest", "--force"});
  ASSERT_GT(pid, 0);  // never a signal to every process (-1)
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!HoldsInterruptBack(pid) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(::kill(pid, SIGINT), 0);
  lock.reset();
  const int code = Wait(pid);
  const std::string err = folder.Read("err");
  EXPECT_EQ(code, 130) << err;
  EXPECT_NE(err.find("export: stopped by Ctrl+C; dest is as it was"), std::string::npos) << err;
  EXPECT_EQ(folder.Names("dest"), std::vector<std::string>{"W2.Dat"});
  EXPECT_EQ(folder.Read("dest/W2.Dat"), "mine\n");
}

// `learn -` on a pipe that never ends: Ctrl+C, held back while a read waits,
// is seen once the read returns; the blocks learned are saved and the
// program ends with 130, the writer seeing its reader go.
TEST(CommandsProcessTest, CtrlCStopsLearningFromAPipeThatNeverEnds) {
  TempFolder folder;
  CopyStarter(folder);
  const int statements = Entries(folder, "Base\\W2.Dat");
  ASSERT_EQ(::mkfifo((folder / "in").c_str(), 0600), 0);
  // The FIFO opened both ways first, so that the program's opening of it
  // (before it starts, while posix_spawn waits) finds a writer; then the
  // writing end alone stays, so that the writer sees its reader go.
  const int both = ::open((folder / "in").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(both, 0);
  const pid_t pid = Start(folder, {"learn", "-"}, "in");
  ASSERT_GT(pid, 0);  // never a signal to every process (-1)
  const int pipe = ::open((folder / "in").c_str(), O_WRONLY | O_CLOEXEC);
  ::close(both);
  ASSERT_GE(pipe, 0);
  // The test goes on when the reader goes: a write then fails.
  struct sigaction ignore = {};
  struct sigaction previous = {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &previous), 0);
  std::atomic<uint64_t> written{0};
  std::thread writer([&] {
    std::string lines;
    while (lines.size() < 65536) lines += "привет.\nпока.\n";
    for (;;) {
      const ssize_t n = ::write(pipe, lines.data(), lines.size());
      if (n <= 0) break;
      written += static_cast<uint64_t>(n);
    }
  });
  // Three blocks written: the first has been read and learned.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((!HoldsInterruptBack(pid) || written < (uint64_t{12} << 20)) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(::kill(pid, SIGINT), 0);
  const int code = Wait(pid);
  writer.join();
  ::close(pipe);
  ::sigaction(SIGPIPE, &previous, nullptr);
  const std::string err = folder.Read("err");
  EXPECT_EQ(code, 130) << err;
  EXPECT_NE(err.find("learn: stopped by Ctrl+C; what was learned so far is saved"),
            std::string::npos)
      << err;
  const std::string out = folder.Read("out");
  ASSERT_EQ(out.rfind("learn: ", 0), 0u) << out;
  EXPECT_GT(std::stoll(out.substr(7)), 0) << out;
  // "Пока." and "Привет." learned into the statement pool and saved.
  EXPECT_EQ(Entries(folder, "Base\\W2.Dat"), statements + 2);
}

}  // namespace
}  // namespace sobesednik
