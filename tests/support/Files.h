#pragma once
#include <string>
#include <vector>

namespace harvel_test {

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// The text's lines without their line feeds.
std::vector<std::string> Lines(const std::string& text);
// Replaces the file's content, making missing folders on the way; false when it cannot.
bool WriteFile(const std::string& path, const std::string& content);
// The folder and its missing parents; true when the folder is there afterwards.
bool MakeFolders(const std::string& path);
// Whether anything has the name (a link counts itself, it is not followed).
bool Exists(const std::string& path);
// A hard link of `from` at `to`, or a copy of mode 0755 where linking fails (another file
// system).
bool LinkOrCopy(const std::string& from, const std::string& to);

}  // namespace harvel_test
