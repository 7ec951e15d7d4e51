/*
 * Declares the process-wide loader behind the Module interface; libraries opened by path and
 * images loaded from memory each have their own lookup and release calls.
 */
#pragma once
#include "vantor/Module.h"

// The one dynamic-library loader, shared by both programs.
class PosixModule : public Module {
 public:
  static PosixModule* Instance();

  void* Load(const char* path, int flag) override;
  void* LoadFromMemory(const void* image, size_t size) override;
  void* GetSymbol(void* handle, const char* name) override;
  void* GetMemorySymbol(void* handle, const char* name) override;
  int Free(void* handle) override;
  void FreeMemory(void* handle) override;
};
