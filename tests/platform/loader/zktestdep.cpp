// A library that links ZKTESTLIB and has no entry function of its own.
extern "C" int ZkTestLib_Add(int a, int b);

extern "C" int ZkTestDep_AddTwice(int a, int b) { return ZkTestLib_Add(ZkTestLib_Add(a, b), b); }
