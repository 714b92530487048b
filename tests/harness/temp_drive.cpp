/*
 * Sets up and takes down the surroundings of one test: a new directory becomes both the working
 * directory and drive C: of the DOS layer, and is deleted with all its content at the end. The
 * working directory and the environment belong to the whole process, so code on other threads sees
 * these changes too.
 */
#include "harness/temp_drive.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "dos/file.h"

namespace velmora::test {

namespace fs = std::filesystem;

TempDrive::TempDrive() : previous_directory_(fs::current_path()) {
  std::string name = (fs::temp_directory_path() / "velmora-XXXXXX").string();
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make " + name);
  // Resolves symbolic links in the temporary path, so that root() is spelt as the system reports
  // the working directory.
  root_ = fs::canonical(name);
  fs::current_path(root_);

  // A developer's own board must be out of every test's reach.
  ::unsetenv("VELMORA");
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    ::unsetenv((std::string("VELMORA_DRIVE_") + drive).c_str());
  }
  ::setenv("VELMORA_DRIVE_C", root_.c_str(), 1);
}

TempDrive::~TempDrive() {
  dos::set_share_loaded(true);
  // A throw from a destructor would end the process, so errors are dropped. The process leaves the
  // directory before deleting it.
  std::error_code ignored;
  fs::current_path(previous_directory_, ignored);
  fs::remove_all(root_, ignored);
}

void TempDrive::write(std::string_view name, std::string_view content) const {
  fs::create_directories(path(name).parent_path());
  std::ofstream file(path(name), std::ios::binary);
  // The flush brings a full disk to light here; the stream's destructor would swallow the error.
  if (!(file << content << std::flush)) {
    throw std::runtime_error("cannot write " + std::string(name));
  }
}

std::string TempDrive::read(std::string_view name) const {
  const std::ifstream file(path(name), std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + std::string(name));
  std::ostringstream content;
  content << file.rdbuf();
  return std::move(content).str();
}

bool TempDrive::exists(std::string_view name) const { return fs::exists(path(name)); }

void TempDrive::remove(std::string_view name) const { fs::remove_all(path(name)); }

void TempDrive::make_directory(std::string_view name) const { fs::create_directories(path(name)); }

void TempDrive::make_read_only(std::string_view name) const {
  fs::permissions(path(name), fs::perms::owner_write, fs::perm_options::remove);
}

void TempDrive::enter(std::string_view directory) const { fs::current_path(path(directory)); }

std::vector<std::string> TempDrive::list(std::string_view directory) const {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(path(directory))) {
    names.push_back(entry.path().filename().string());
  }
  // A directory_iterator promises no order.
  std::ranges::sort(names);
  return names;
}

}  // namespace velmora::test
