// A module with 24 bytes of thread-local storage, as large as LLVM's: loaded with dlopen, each
// thread's block of it is dynamic TLS, which glibc mallocs at the thread's first use.
thread_local void* slots[3];

extern "C" void** qb_tls_module_slots() { return slots; }
