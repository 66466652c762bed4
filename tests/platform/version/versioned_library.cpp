// A library for the version tests; its record comes from CMake.
extern "C" int ZkVersionedLibraryAnswer() { return 42; }
