/* Loads one library with immediate binding and says why it cannot. */
#include <dlfcn.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  if (dlopen(argv[1], RTLD_NOW | RTLD_LOCAL) == NULL) {
    printf("%s\n", dlerror());
    return 1;
  }
  return 0;
}
