#pragma once
#include <cstddef>

// Dynamic libraries: loaded from a file by absolute path, or from an image held in memory.
class Module {
 public:
  virtual ~Module() = default;

  // Loads the shared object at `path` (UTF-8). Only absolute paths are accepted, so the
  // system's library folders are never searched. The flag is not used. Null on failure.
  virtual void* Load(const char* path, int flag) = 0;
  // Loads a shared object from the `size` bytes at `image` (64-bit x86-64 ELF shared
  // object only). Null when the image is not one or does not load.
  virtual void* LoadFromMemory(const void* image, size_t size) = 0;
  // The exported symbol `name` of a library from Load, null when missing.
  virtual void* GetSymbol(void* handle, const char* name) = 0;
  // The first exported symbol of a memory-loaded image whose name equals `name` ignoring
  // ASCII case; null when there is none.
  virtual void* GetMemorySymbol(void* handle, const char* name) = 0;
  // Unloads a library from Load. Returns non-zero on success, 0 on failure.
  virtual int Free(void* handle) = 0;
  // Unloads a memory-loaded image and releases its record and memory file.
  virtual void FreeMemory(void* handle) = 0;
};

Module* get_module();
