// The DOS device names: devices in every directory, never files.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdio>

#include "dos/directory.h"
#include "dos/file.h"
#include "harness/temp_drive.h"

namespace velmora::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

dos::Result<int> create(std::string_view name) { return dos::open(name, {}, dos::Creation{}); }

std::span<const std::byte> bytes_of(std::string_view text) {
  return std::as_bytes(std::span(text));
}

// Each spelling must open the device, whatever its case, extension, colon or path. The listings at
// the end prove that no create left a file behind.
TEST(DosDevices, NulTakesEveryWriteAndReadsEmptyInAnyDirectoryThatExists) {
  const TempDrive drive;
  drive.make_directory("vel");
  for (const char* name : {"NUL", "nul.bbs", "C:\\Vel\\Nul.Bbs", "vel/NUL.", "vel\\..\\VEL\\nul",
                           "NUL:", "C:nul:", "vel\\Nul:.bbs"}) {
    SCOPED_TRACE(name);
    const dos::Result<int> handle = create(name);
    ASSERT_TRUE(handle);
    EXPECT_TRUE(dos::is_device(*handle));
    EXPECT_EQ(*dos::write(*handle, bytes_of("swallowed")), 9U);
    // On a file an empty write cuts it off at the position; here it must simply succeed.
    EXPECT_EQ(dos::write(*handle, {}).error(), dos::kOk);
    std::array<std::byte, 4> buffer{};
    EXPECT_EQ(*dos::read(*handle, buffer), 0U);
    EXPECT_EQ(dos::close(*handle), dos::kOk);
  }
  EXPECT_THAT(drive.list(), ElementsAre("vel"));
  EXPECT_THAT(drive.list("vel"), IsEmpty());
}

TEST(DosDevices, TheOthersAreRefusedAndOnlyTheExactNamesAreDevices) {
  const TempDrive drive;
  // A device that cannot be opened and a path that does not exist give different errors. The
  // directory is judged even before a device name, so "C:\nowhere\con.bbs" is a path not found.
  const std::pair<const char*, dos::Error> refused[] = {
      {"PRN", dos::kGeneralFailure},        {"aux.txt", dos::kGeneralFailure},
      {"C:\\Com1", dos::kGeneralFailure},   {"com4.bbs", dos::kGeneralFailure},
      {"LPT1", dos::kGeneralFailure},       {"lpt3.x.y", dos::kGeneralFailure},
      {"PRN:", dos::kGeneralFailure},       {"nul::", dos::kPathNotFound},
      {"nowhere\\NUL", dos::kPathNotFound}, {"C:\\nowhere\\con.bbs", dos::kPathNotFound},
  };
  for (const auto& [name, error] : refused) EXPECT_EQ(create(name).error(), error) << name;
  EXPECT_THAT(drive.list(), IsEmpty());

  // Near misses, such as a port number one too high or a letter more, make ordinary files, and the
  // listing below shows their names in lower case.
  for (const char* name : {"COM5", "lpt4.bbs", "console", "nul2", "xnul", "CON_"}) {
    const dos::Result<int> handle = create(name);
    ASSERT_TRUE(handle) << name;
    EXPECT_FALSE(dos::is_device(*handle)) << name;
    dos::close(*handle);
  }
  EXPECT_THAT(drive.list(), ElementsAre("com5", "con_", "console", "lpt4.bbs", "nul2", "xnul"));
}

// The drive's own write puts real files under device names, which a create through dos:: would not
// do. They must stay out of reach there, yet keep their content.
TEST(DosDevices, HideAFileOfTheirNameFromDeletionRenamingAndEverySearch) {
  const TempDrive drive;
  drive.write("nul", "kept");
  drive.write("Con.Bbs", "kept");
  drive.write("data", "data");

  EXPECT_EQ(dos::remove_file("NUL"), dos::kAccessDenied);
  EXPECT_EQ(dos::remove_file("con.bbs"), dos::kAccessDenied);
  EXPECT_EQ(dos::remove_file("nul:"), dos::kAccessDenied);
  EXPECT_EQ(dos::rename_file("nul", "moved"), dos::kAccessDenied);
  EXPECT_EQ(dos::rename_file("data", "aux"), dos::kAccessDenied);
  EXPECT_EQ(dos::make_directory("LPT2\\"), dos::kAccessDenied);
  dos::TransferArea area;
  EXPECT_EQ(dos::find_first(area, 0, "NUL"), dos::kNoMoreFiles);
  EXPECT_EQ(dos::find_first(area, 0, "con.bbs"), dos::kNoMoreFiles);
  // The pattern would match "Con.Bbs", so a search by wildcard must pass over device names too,
  // not only a search for the exact name.
  EXPECT_EQ(dos::find_first(area, 0, "C?N.*"), dos::kNoMoreFiles);
  EXPECT_FALSE(dos::identity_of("nul"));

  for (const char* name : {"aux.qsf", "COM1.QSF", "lpt2.qsf", "prn.qsf", "menu.qsf", "com5.qsf"}) {
    drive.write(name, "");
  }
  std::vector<std::string> found;
  // Of the nine files now present, six bear device names, with or without an extension. Only the
  // other three may come up.
  for (dos::Error error = dos::find_first(area, 0, "*.*"); error == dos::kOk;
       error = dos::find_next(area)) {
    found.push_back(area.entry().name);
  }
  EXPECT_THAT(found, ElementsAre("com5.qsf", "data", "menu.qsf"));

  // The host's listing still shows all nine, so the files were hidden and not removed.
  EXPECT_THAT(drive.list(), ElementsAre("COM1.QSF", "Con.Bbs", "aux.qsf", "com5.qsf", "data",
                                        "lpt2.qsf", "menu.qsf", "nul", "prn.qsf"));
  EXPECT_EQ(drive.read("nul"), "kept");
  EXPECT_EQ(drive.read("Con.Bbs"), "kept");
}

/// Standard input and output taken from files while it lives.
class RedirectedConsole {
 public:
  // Both files are opened by their host paths, since this class works below the dos:: functions.
  RedirectedConsole(const std::string& input, const std::string& output) {
    // Text already buffered belongs to the old output; without this flush it would land in the new
    // file.
    std::fflush(stdout);
    redirect(STDIN_FILENO, ::open(input.c_str(), O_RDONLY));
    redirect(STDOUT_FILENO, ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
  }
  // What was printed meanwhile is flushed while descriptor 1 still leads to the file; only then
  // are the old streams put back and the spare copies closed.
  ~RedirectedConsole() {
    std::fflush(stdout);
    ::dup2(saved_[STDIN_FILENO], STDIN_FILENO);
    ::dup2(saved_[STDOUT_FILENO], STDOUT_FILENO);
    for (const int descriptor : saved_) ::close(descriptor);
  }
  // A copy would restore the streams and close the saved descriptors a second time.
  RedirectedConsole(const RedirectedConsole&) = delete;
  RedirectedConsole& operator=(const RedirectedConsole&) = delete;

 private:
  // Keeps a duplicate of the standard descriptor before it is replaced. The newly opened
  // descriptor can be closed afterwards, because the standard one then refers to the same open
  // file by itself.
  void redirect(int standard, int descriptor) {
    saved_[static_cast<std::size_t>(standard)] = ::dup(standard);
    ::dup2(descriptor, standard);
    ::close(descriptor);
  }
  // Indexed by the standard descriptor's number, 0 for input and 1 for output.
  std::array<int, 2> saved_{};
};

// The results are gathered inside the block and judged after it. A failure reported while output
// is redirected would go into the file "shown" instead of the test's own output.
TEST(DosDevices, TheConsoleReadsStandardInputAndWritesStandardOutput) {
  const TempDrive drive;
  drive.write("typed", "typed");
  std::string text(8, '\0');
  dos::Result<std::size_t> count = 0;
  bool device = false;
  bool streams_kept = false;
  {
    const RedirectedConsole console(drive.path("typed"), drive.path("shown"));
    // There is no line end to push the text out, so the write to the console has to flush it
    // first; otherwise "shown" would come before it in the file.
    std::fputs("said first, ", stdout);  // still in the buffer when the console is written
    const int handle = *create("C:\\CON.BBS");
    device = dos::is_device(handle);
    count = dos::read(handle, std::as_writable_bytes(std::span(text)));
    (void)dos::write(handle, bytes_of("shown"));
    dos::close(handle);
    // Closing the console handle must not close descriptors 0 and 1 themselves; fcntl gives -1 for
    // a closed one.
    streams_kept = ::fcntl(STDIN_FILENO, F_GETFD) != -1 && ::fcntl(STDOUT_FILENO, F_GETFD) != -1;
  }
  EXPECT_TRUE(device);
  ASSERT_TRUE(count);
  // Eight bytes were asked for and five were there, so only the counted part is compared.
  EXPECT_EQ(text.substr(0, *count), "typed");
  EXPECT_EQ(drive.read("shown"), "said first, shown");
  EXPECT_TRUE(streams_kept);
  EXPECT_THAT(drive.list(), ElementsAre("shown", "typed"));
}

}  // namespace
}  // namespace velmora::test
