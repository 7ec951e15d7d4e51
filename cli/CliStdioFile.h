#pragma once
#include <ostream>
#include <streambuf>
#include <string>

#include "MorduStdio.h"

// Output back-end of "-o": the console's human-readable text written into a file, without
// the progress lines. Paths take "/" as separator; runs of "/" and "\" collapse to one.
class CliStdioFile : public MorduStdio {
 public:
  // `argument` is the "-o" value; it is split into folder and file name here, but nothing
  // is opened before Open.
  explicit CliStdioFile(std::string argument, std::ostream* console = &std::cout,
                        std::ostream* err = &std::cerr);
  ~CliStdioFile() override;

  int PrintRow(std::string label, std::string value, bool newline) override;
  int Print(std::string text, bool newline, bool convert, bool capitalise_words,
            bool capitalise_first) override;
  int PrintRaw(std::string text, bool newline) override;
  int NewLine() override;
  int PrintSeparator() override;
  int EndDevice(std::string result, double seconds, bool failed) override;
  int EndTest(int status, double seconds) override;
  int TestProgress(int percent, double seconds) override;
  int ScanProgress(std::string module_name, bool finished) override;
  int SuiteProgress(int percent, double seconds) override;
  int Open() override;

  bool OpenFile();
  static std::string NormalizePath(std::string path);

  const std::string& file_name() const { return file_name_; }
  const std::string& folder() const { return folder_; }

 private:
  // The output file's bytes on their way to its descriptor: a line end writes them out.
  class FileBuffer : public std::streambuf {
   public:
    ~FileBuffer() override;
    // Opens without following a final link; only a regular file is taken.
    bool Open(const std::string& path);
    bool is_open() const { return fd_ >= 0; }
    // Writes out what is pending and closes; false when that failed.
    bool Close();

   protected:
    int overflow(int c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

   private:
    bool Drain();

    int fd_ = -1;
    std::string pending_;
  };

  // False after reporting on the console that the file is not open.
  bool CheckOpen();

  FileBuffer buffer_;
  std::ostream stream_{&buffer_};
  std::string file_name_;
  std::string folder_;
};
