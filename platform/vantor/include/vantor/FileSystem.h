#pragma once
#include <string>
#include <vector>

// Files and folders of the running system. Every path the suite builds starts with
// GetSystemDrive(), the system root: "" on a real system, so that paths start at "/".
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The system root prefix ("" on a real system, a folder in tests).
  virtual std::string GetSystemDrive() = 0;
  // The folder of the running program (from /proc/self/exe), UTF-8, no trailing "/".
  virtual std::string GetApplicationDirectory() = 0;
  // Appends to *entries the absolute paths of the entries that match the pattern, sorted;
  // the wildcards "*" and "?" (and "[...]") are allowed in the last component only; "\" is
  // a separator like "/"; a relative pattern is taken from the current directory. Returns
  // false when the folder cannot be read (nothing appended).
  virtual bool ListFiles(const std::string& pattern, std::vector<std::string>* entries) = 0;
  // Removes a folder with everything in it, never following a link out of it (links inside
  // are removed as links; a link given as the folder is removed, its target stays).
  // Returns 0 when the folder is gone afterwards (also when it never existed), otherwise an
  // errno value (ENOTDIR for a regular file, which stays).
  virtual int RemoveDirectory(const std::string& folder) = 0;
  // Creates the missing folders of `folder` (mode 0755; an empty folder means the program
  // folder) and stores the prepared folder in `result`: `folder` as given, or the program
  // folder for an empty one. `folder` and `result` may be the same string. Returns 0 when
  // usable, otherwise an errno value (ENOTDIR when a component is a regular file).
  virtual int PrepareDirectory(std::string& folder, std::string& result) = 0;
  // Syntactic check of an output path: not empty, no NUL byte, within PATH_MAX and
  // NAME_MAX, not an existing folder. Returns 0 when usable, else EINVAL, ENAMETOOLONG or
  // EISDIR.
  virtual int CheckPath(const std::string& path) = 0;
};

FileSystem* get_filesystem();
