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
  // Writes out what is pending and closes the file. 0 when everything written reached it;
  // otherwise the errno value of the first failed write or of the close, which has then
  // been reported on standard error. Nothing is written after it.
  int Close();

  const std::string& file_name() const { return file_name_; }
  const std::string& folder() const { return folder_; }

 private:
  // The output file's bytes on their way to its descriptor: a line end writes them out.
  class FileBuffer : public std::streambuf {
   public:
    ~FileBuffer() override;
    // Opens without following a final link; only a regular file or a character device
    // is taken.
    bool Open(const std::string& path);
    bool is_open() const { return fd_ >= 0; }
    // Writes out what is pending and closes.
    void Close();
    // The errno value of the first write or close that failed; 0 while none has.
    int error() const { return error_; }

   protected:
    int overflow(int c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

   private:
    bool Drain();

    int fd_ = -1;
    int error_ = 0;
    std::string pending_;
  };

  // False after reporting on the console that the file is not open.
  bool CheckOpen();
  // The result of a write: `failed` once a write to the file has failed (reported on
  // standard error the first time), else RESULT_DONE.
  int Written(int failed);

  std::string path_;
  bool failure_reported_ = false;
  FileBuffer buffer_;
  std::ostream stream_{&buffer_};
  std::string file_name_;
  std::string folder_;
};
