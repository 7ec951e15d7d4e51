// A module with one small thread-local. Opened with dlopen, it has no place in the threads'
// static thread-local area: the C library allocates its block on a thread's first use.
namespace {

thread_local char t_bytes[8];

}  // namespace

extern "C" __attribute__((visibility("default"))) char* ThreadLocalBytes() { return t_bytes; }
