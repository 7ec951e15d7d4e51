#pragma once
#include <mutex>
#include <string>

namespace mordu_service {

// The service's text log and the "_errors" log beside it. Every write creates the missing
// folders and both files, appends and flushes before it returns; writes never interleave.
class TextLogWriter {
 public:
  // Folder and base name without ".log"; "" = the default log.
  void set_base(const std::string& base);
  std::string log_file();
  std::string error_file();

  bool Append(const std::string& text);
  bool AppendError(const std::string& text);
  // One line between blocks: control characters become blanks, and a line that would start
  // with one of the log's markers is moved off the line start by one blank.
  bool AppendLine(const std::string& line);

  static std::string DefaultBase();

 private:
  std::string Base();
  bool Write(const std::string& file, const std::string& other, const std::string& text);

  std::mutex mutex_;
  std::string base_;
};

}  // namespace mordu_service
