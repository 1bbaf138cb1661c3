// CommandsFixture: the knowledge commands run in this process on an in-memory
// folder, with their output collected, and the engine at hand on the same
// folder for comparison.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/commands.h"
#include "knowledge/knowledge_folder.h"
#include "tests/fakes/fake_knowledge_folder.h"

namespace sobesednik {

class CommandsFixture : public ::testing::Test, public FakeKnowledgeFolder {
 public:
  // Runs `sobesednik <args...> --data root`; returns the exit code.
  int Run(std::vector<std::string> args, int in_fd = -1) {
    out.clear();
    err.clear();
    const std::string name = args.front();
    args.erase(args.begin());
    args.push_back("--data");
    args.push_back("root");
    CommandIo io{.fs = fs,
                 .in_fd = in_fd,
                 .out = [this](std::string_view text) { out += text; },
                 .err = [this](std::string_view text) { err += text; },
                 .progress = nullptr,
                 .err_is_terminal = false,
                 .stop_requested = nullptr,
                 .handle_interrupts = false,
                 .choose_folder = nullptr};
    return RunCommand(name, args, io);
  }

  // The line every command that reaches the knowledge starts its messages
  // with: the folder Run gives it.
  static constexpr std::string_view kDataLine =
      "sobesednik: data folder root (given with --data)\n";

  std::string out, err;
};

}  // namespace sobesednik
