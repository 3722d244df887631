// The sanitizer runtime's defaults for every program of the sanitizer build (ASAN_OPTIONS, when
// given, still overrides each of them).
//
// intercept_tls_get_addr=0: GCC 12's runtime tracks each thread's dynamic TLS blocks to scan them in
// the leak check, and guesses a block's size by reading the 16 bytes before it as glibc 2.19's
// header when the block starts 16 bytes into a page. glibc 2.25 and later malloc these blocks, so
// those bytes are the runtime's own chunk header: in one run out of 150 to 2,500 (where LLVM's block,
// from Mesa's llvmpipe, lands varies with the threads' allocations) the leak check scanned a
// made-up range and its tracer crashed with "Tracer caught signal 11" at exit. Every other block it
// tracks gets size 0 there, and what the blocks hold is still found through glibc's own table of
// them, so not tracking them loses no leak (engine/tests/test_sanitizer_defaults.cpp).
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
