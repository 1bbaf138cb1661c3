// CommandsFixture: the knowledge commands run in this process on an in-memory
// folder, with their output collected, and the engine at hand on the same
// folder for comparison.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "commands/commands.h"
#include "knowledge/knowledge_folder.h"
#include "learning/dialogue_text.h"
#include "platform/standard_streams.h"
#include "tests/fakes/fake_knowledge_folder.h"

namespace sobesednik {

class CommandsFixture : public ::testing::Test, public FakeKnowledgeFolder {
 public:
  // Runs `sobesednik <args...> --data root` with standard input read by
  // `read` (null: empty) and Ctrl+C as `stop_requested` says; returns the
  // exit code.
  int Run(std::vector<std::string> args, ReadBytes read = nullptr) {
    out.clear();
    err.clear();
    const std::string name = args.front();
    args.erase(args.begin());
    args.push_back("--data");
    args.push_back("root");
    CommandIo io{.fs = command_fs != nullptr ? *command_fs : fs,
                 .read_input = std::move(read),
                 .out = [this](std::string_view text) { out += text; },
                 .err = [this](std::string_view text) { err += text; },
                 .progress = nullptr,
                 .err_is_terminal = false,
                 .stop_requested = stop_requested,
                 .handle_interrupts = false,
                 .choose_folder = nullptr,
                 .dictionary = dictionary,
                 .knowledge_limits = knowledge_limits};
    return RunCommand(name, args, io);
  }

  // The same with standard input read from the descriptor `in_fd`.
  int Run(std::vector<std::string> args, int in_fd) {
    return Run(std::move(args), [in_fd](char* buffer, size_t size) {
      return ReadStandardStream(in_fd, buffer, size);
    });
  }

  // The line every command that reaches the knowledge starts its messages
  // with: the folder Run gives it.
  static constexpr std::string_view kDataLine =
      "sobesednik: data folder root (given with --data)\n";

  std::string out, err;
  // The file system the commands reach, when not `fs`.
  FileSystem* command_fs = nullptr;
  // The spelling dictionary `check` reads when given none.
  std::string dictionary;
  // Whether Ctrl+C came, asked by the commands. Null: never.
  std::function<bool()> stop_requested;
  // What the commands' knowledge folder reads and saves at most.
  ReadLimits knowledge_limits = kKnowledgeFileLimits;
};

}  // namespace sobesednik
