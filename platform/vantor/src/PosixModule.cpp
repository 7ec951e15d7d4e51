#include "PosixModule.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// A library loaded from memory: the dlopen handle, the memory file it was loaded from and
// the names its dynamic symbol table exports.
struct MemoryModule {
  void* library = nullptr;
  int fd = -1;
  std::string path;
  std::vector<std::string> exported_names;
};

bool AsciiEqualIgnoringCase(const std::string& a, const char* b) {
  size_t length = strlen(b);
  if (a.size() != length) return false;
  for (size_t i = 0; i < length; ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool InImage(size_t size, uint64_t offset, uint64_t length) {
  return offset <= size && length <= size - offset;
}

// A 64-bit little-endian x86-64 shared object, with its header table inside the image.
bool IsLoadableImage(const unsigned char* bytes, size_t size) {
  if (size < sizeof(Elf64_Ehdr)) return false;
  if (memcmp(bytes, ELFMAG, SELFMAG) != 0) return false;
  if (bytes[EI_CLASS] != ELFCLASS64 || bytes[EI_DATA] != ELFDATA2LSB) return false;
  Elf64_Ehdr header;
  memcpy(&header, bytes, sizeof(header));
  if (header.e_machine != EM_X86_64 || header.e_type != ET_DYN) return false;
  // The loader maps the segments straight from the memory file: a segment that reaches
  // past the image's end would fault on first use instead of failing to load.
  if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0) return false;
  uint64_t table_size = static_cast<uint64_t>(header.e_phnum) * sizeof(Elf64_Phdr);
  if (!InImage(size, header.e_phoff, table_size)) return false;
  for (uint16_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    memcpy(&segment, bytes + header.e_phoff + i * sizeof(Elf64_Phdr), sizeof(segment));
    if (segment.p_type == PT_NULL) continue;
    if (!InImage(size, segment.p_offset, segment.p_filesz)) return false;
  }
  if (header.e_shnum != 0 &&
      !InImage(size, header.e_shoff, static_cast<uint64_t>(header.e_shnum) * sizeof(Elf64_Shdr))) {
    return false;
  }
  return true;
}

// The defined, visible, named symbols of the image's dynamic symbol table. Every offset is
// checked against the image, so a damaged table yields fewer names, never a bad read.
std::vector<std::string> ExportedNames(const unsigned char* bytes, size_t size) {
  std::vector<std::string> names;
  Elf64_Ehdr header;
  memcpy(&header, bytes, sizeof(header));
  if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0) return names;
  if (!InImage(size, header.e_shoff, static_cast<uint64_t>(header.e_shnum) * sizeof(Elf64_Shdr))) {
    return names;
  }
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  memcpy(sections.data(), bytes + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
  for (const Elf64_Shdr& section : sections) {
    if (section.sh_type != SHT_DYNSYM || section.sh_entsize != sizeof(Elf64_Sym)) continue;
    if (section.sh_link >= sections.size()) continue;
    const Elf64_Shdr& strings = sections[section.sh_link];
    if (!InImage(size, section.sh_offset, section.sh_size) ||
        !InImage(size, strings.sh_offset, strings.sh_size)) {
      continue;
    }
    size_t count = section.sh_size / sizeof(Elf64_Sym);
    for (size_t i = 0; i < count; ++i) {
      Elf64_Sym symbol;
      memcpy(&symbol, bytes + section.sh_offset + i * sizeof(Elf64_Sym), sizeof(symbol));
      unsigned char binding = ELF64_ST_BIND(symbol.st_info);
      unsigned char visibility = ELF64_ST_VISIBILITY(symbol.st_other);
      if (symbol.st_shndx == SHN_UNDEF || symbol.st_name == 0) continue;
      if (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE) continue;
      if (visibility != STV_DEFAULT && visibility != STV_PROTECTED) continue;
      if (symbol.st_name >= strings.sh_size) continue;
      const char* name = reinterpret_cast<const char*>(bytes + strings.sh_offset + symbol.st_name);
      size_t length = strnlen(name, strings.sh_size - symbol.st_name);
      if (length == strings.sh_size - symbol.st_name) continue;  // not terminated in the table
      names.push_back(std::string(name, length));
    }
  }
  return names;
}

bool WriteAll(int fd, const unsigned char* bytes, size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

PosixModule* PosixModule::Instance() {
  static PosixModule* instance = new PosixModule;
  return instance;
}

void* PosixModule::Load(const char* path, int /*flag*/) {
  // A bare name would make dlopen search the system's library folders.
  if (path == nullptr || path[0] != '/') return nullptr;
  return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void* PosixModule::LoadFromMemory(const void* image, size_t size) {
  if (image == nullptr) return nullptr;
  const unsigned char* bytes = static_cast<const unsigned char*>(image);
  if (!IsLoadableImage(bytes, size)) return nullptr;
  MemoryModule* module = new MemoryModule;
  module->exported_names = ExportedNames(bytes, size);
  module->fd = memfd_create("vantor-module", MFD_CLOEXEC);
  if (module->fd < 0 || !WriteAll(module->fd, bytes, size)) {
    if (module->fd >= 0) close(module->fd);
    delete module;
    return nullptr;
  }
  module->path = "/proc/self/fd/" + std::to_string(module->fd);
  module->library = dlopen(module->path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module->library == nullptr) {
    close(module->fd);
    delete module;
    return nullptr;
  }
  return module;
}

void* PosixModule::GetSymbol(void* handle, const char* name) {
  if (handle == nullptr || name == nullptr) return nullptr;
  return dlsym(handle, name);
}

void* PosixModule::GetMemorySymbol(void* handle, const char* name) {
  MemoryModule* module = static_cast<MemoryModule*>(handle);
  if (module == nullptr || name == nullptr) return nullptr;
  for (const std::string& exported : module->exported_names) {
    if (AsciiEqualIgnoringCase(exported, name)) return dlsym(module->library, exported.c_str());
  }
  return nullptr;
}

int PosixModule::Free(void* handle) {
  if (handle == nullptr) return 0;
  return dlclose(handle) == 0 ? 1 : 0;
}

void PosixModule::FreeMemory(void* handle) {
  MemoryModule* module = static_cast<MemoryModule*>(handle);
  if (module == nullptr) return;
  dlclose(module->library);
  // dlopen finds loaded libraries by their path: while this one stays loaded (another
  // reference, or it cannot be unloaded), its descriptor number must not be reused, or a
  // later image written to the same number would bring this library back.
  void* still_loaded = dlopen(module->path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (still_loaded != nullptr) {
    dlclose(still_loaded);
  } else {
    close(module->fd);
  }
  delete module;
}

Module* get_module() { return PosixModule::Instance(); }
