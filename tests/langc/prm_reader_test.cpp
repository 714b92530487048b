/*
 * Checks how the parameter file is chosen, read and used for paths, against files built byte by
 * byte in a scratch drive. A failed read has two forms, a null result under kPrmSilent or an exit
 * with the given code, and last_words turns the second into a status and a text to compare.
 */
#include "langc/prm_reader.h"

#include <cstdlib>

#include "fixture.h"

namespace velmora::test {
namespace {

using ::testing::StartsWith;

/// What the call prints as it ends the run with exit code 7.
std::string last_words(const std::function<void()>& call) {
  ::testing::internal::CaptureStdout();
  int status = 0;
  try {
    call();
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  std::string printed = ::testing::internal::GetCapturedStdout();
  // A call that returns normally leaves the status at 0 and fails here.
  EXPECT_EQ(status, 7);
  return printed;
}

TEST(PrmReader, LocatesByTheFirstSwitchAndElseByTheEnvironment) {
  ::setenv("VELMORA", "env", 1);
  EXPECT_EQ(prm_locate(Texts{"x", "-pone", "-ptwo"}, 7), "one");
  // A bare -p is an answer too: the name is empty, and the environment is not asked.
  EXPECT_EQ(prm_locate(Texts{"-p"}, 7), "");
  EXPECT_EQ(prm_locate(Texts{"/pone", "-Ptwo"}, 7), "env");
  ::unsetenv("VELMORA");
  EXPECT_THAT(last_words([] { prm_locate({}, 7); }),
              StartsWith("Error!  The 'VELMORA' environment variable could not be found.\n"));
}

TEST(PrmReader, AddsTheExtensionAndKeepsTextsInsideTheHeap) {
  const TempDrive drive;
  // The path fills heap offsets 1 to 8 with its terminator, and "open" takes 9 to 12 without one.
  // Offset 13 is therefore the first beyond the heap.
  drive.write("main.prm.prm", patched(parameter_file(zeros(1) + terminated("C:\\BBS\\") + "open"),
                                      offsetof(PrmRecord, sys_path), word(1)));

  const std::unique_ptr<PrmImage> prm = prm_read("MAIN.PRM", kPrmSilent);

  ASSERT_NE(prm, nullptr);
  EXPECT_EQ(prm->text(9), "open");
  EXPECT_EQ(prm->text(13), "");
  EXPECT_EQ(prm->text(0xFFFF), "");
  EXPECT_EQ(prm_path(*prm, "USER"), "C:\\BBS\\USER");
  for (const char* name : {"D:USER", "\\USER", "/user"}) EXPECT_EQ(prm_path(*prm, name), name);
}

TEST(PrmReader, FailsSilentlyOrWithTheReason) {
  const TempDrive drive;
  const std::string good = parameter_file("");
  // An empty name must fail even though adding the extension to it would give this good file.
  drive.write(".prm", good);
  // One byte less than the record of 829.
  drive.write("short", good.substr(0, 828));
  drive.write("id", patched(good, 0, "K"));
  drive.write("version", patched(good, 1, byte(8)));
  drive.write("size", patched(good, 2, word(828)));
  const std::pair<std::string, std::string> cases[] = {
      {"", "cannot be opened"},          {"gone", "cannot be opened"},
      {"short", "cannot be read"},       {"id", "is of an invalid type"},
      {"size", "is of an invalid type"}, {"version", "is of an invalid type"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(prm_read(each.first, kPrmSilent), nullptr);
    EXPECT_EQ(last_words([&] { prm_read(each.first, 7); }),
              "Error!  The Velmora parameter file, '" + each.first +
                  "', cannot be accessed\nbecause the file " + each.second + ".\n");
  }
}

}  // namespace
}  // namespace velmora::test
