// Leaks one object of the program's own after placing a module's dynamic thread-local block
// 16 bytes past a page start, where gcc 12's runtime, when it intercepts the thread-local
// lookup, takes the block for an old C library's and reads a range out of the words before
// it. The address build's options must leave the leak check working to its end there and
// reporting the leak.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

struct Record {
  char bytes[64];
};

Record* volatile g_last = nullptr;

// Kept, so that none of them is a leak; not a container, whose own blocks would come between.
void* g_taken[8192];

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  void* module = dlopen(argv[1], RTLD_NOW);
  if (module == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  auto bytes = reinterpret_cast<char* (*)()>(dlsym(module, "ThreadLocalBytes"));
  if (bytes == nullptr) return 2;
  // Blocks of one size come one after the other: take them until the next one would start
  // 16 bytes past a page start, then let the module's block of the same size take it.
  std::uintptr_t previous = 0;
  for (void*& taken : g_taken) {
    taken = std::malloc(sizeof(char[8]));
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(taken);
    const std::uintptr_t step = at - previous;
    previous = at;
    if (step > 0 && step < 4096 && (at + step) % 4096 == 16) break;
  }
  bytes()[0] = 1;
  g_last = new Record();
  g_last = nullptr;
  return bytes()[0] == 1 ? 0 : 1;
}
