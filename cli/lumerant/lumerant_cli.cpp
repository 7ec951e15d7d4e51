// The console plug-in library of the suite's tools. Its presence in the program folder is
// what makes the console program list a module's tools; the program looks nothing up in it.
extern "C" __attribute__((visibility("default"))) int lumerant_cli_present() { return 1; }
