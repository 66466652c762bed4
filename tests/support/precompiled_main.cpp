// Owner of the precompiled header every test program reuses; never run.
int main() { return 0; }
