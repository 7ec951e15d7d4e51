/*
 * Small file helpers that report failure through their results instead of error details; WriteFile
 * relies on MakeFolders for the path's parent.
 */
#include "support/Files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace harvel_test {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "a\n\nb\n" gives "a", "" and "b": the last line feed opens no further line, and empty text gives
// no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  std::string line;
  while (std::getline(s, line)) lines.push_back(line);
  return lines;
}

bool WriteFile(const std::string& path, const std::string& content) {
  const fs::path parent = fs::path(path).parent_path();
  // A bare file name has an empty parent, which cannot be created and needs no folder.
  if (!parent.empty() && !MakeFolders(parent.string())) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // Closing flushes the buffer, so a write error such as a full disk may show only after this.
  out.close();
  return !out.fail();
}

bool MakeFolders(const std::string& path) {
  std::error_code error;
  fs::create_directories(path, error);
  return fs::is_directory(path, error);
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

bool LinkOrCopy(const std::string& from, const std::string& to) {
  // Linking also fails when `to` already exists; the copy then overwrites it.
  if (link(from.c_str(), to.c_str()) == 0) return true;
  std::error_code error;
  if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, error)) return false;
  return chmod(to.c_str(), 0755) == 0;
}

}  // namespace harvel_test
