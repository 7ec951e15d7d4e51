/*
 * Declares the POSIX file system behind get_filesystem; it has no data members, so the shared
 * instance carries nothing from one call to the next.
 */
#pragma once
#include "vantor/FileSystem.h"

class PosixFileSystem : public FileSystem {
 public:
  static PosixFileSystem* Instance();

  std::string GetSystemDrive() override;
  std::string GetApplicationDirectory() override;
  bool ListFiles(const std::string& pattern, std::vector<std::string>* entries) override;
  int RemoveDirectory(const std::string& folder) override;
  int PrepareDirectory(std::string& folder, std::string& result) override;
  int CheckPath(const std::string& path) override;
};
