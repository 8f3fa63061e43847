// Leak reports off for the programs that run Qt under AddressSanitizer: fontconfig keeps
// allocations for the life of the process, which LeakSanitizer reports at exit.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
