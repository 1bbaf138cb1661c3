// CommandsFixture: the knowledge commands run in this process on an in-memory
// folder, with their output collected, and the engine at hand on the same
// folder for comparison.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/commands.h"
#include "knowledge/knowledge_folder.h"
#include "tests/fakes/fake_file_system.h"
#include "tests/fakes/fake_knowledge.h"

namespace sobesednik {

class CommandsFixture : public ::testing::Test {
 public:
  CommandsFixture() { PutDefaultKnowledge(fs); }

  void Put(const std::string& file, const std::vector<std::string>& utf8_lines) {
    PutKnowledgeFile(fs, file, utf8_lines);
  }

  // The entries of a knowledge file as the program reads it, in UTF-8.
  std::vector<std::string> Lines(const std::string& file) {
    LineList list;
    EXPECT_TRUE(folder.Load("Base\\" + file, &list).ok()) << file;
    std::vector<std::string> lines;
    for (const std::string& line : list.lines()) lines.push_back(Utf(line));
    return lines;
  }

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

  FakeFileSystem fs;
  KnowledgeFolder folder{fs, "root"};
  std::string out, err;
};

}  // namespace sobesednik
