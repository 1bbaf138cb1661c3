// Where the program looks for the window program, and where the window
// program looks for the starter knowledge: the two executables must agree on
// one tree wherever it lies.
#include "app/window_program.h"

#include <gtest/gtest.h>

#include "app/data_folder_choice.h"

namespace sobesednik {
namespace {

TEST(WindowProgramTest, LiesInLibexecAndFindsTheProgramsStarterKnowledge) {
  struct Case {
    const char* program;
    const char* window;
    const char* starter;
  } cases[] = {
      {"/usr/bin/sobesednik", "/usr/libexec/sobesednik/sobesednik-window",
       "/usr/share/sobesednik/Base"},
      {"/home/u/moved/bin/sobesednik", "/home/u/moved/libexec/sobesednik/sobesednik-window",
       "/home/u/moved/share/sobesednik/Base"},
      // The build tree: the program in app/, the rest laid out as installed.
      {"/b/app/sobesednik", "/b/libexec/sobesednik/sobesednik-window", "/b/share/sobesednik/Base"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(WindowProgramPath(c.program), c.window);
    EXPECT_EQ(StarterKnowledgePath(ProgramPathFromWindowProgram(c.window)), c.starter);
    EXPECT_EQ(StarterKnowledgePath(ProgramPathFromWindowProgram(c.window)),
              StarterKnowledgePath(c.program));
  }
}

}  // namespace
}  // namespace sobesednik
