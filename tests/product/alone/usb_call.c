/*
 * Prints what ZKCMD_StandardInquiry returns for target 0 and a null buffer.
 */
#include <stdio.h>
int ZKCMD_StandardInquiry(int hostAdapter, int target, unsigned char* data);
int main(void) { printf("%d\n", ZKCMD_StandardInquiry(0, 0, NULL)); return 0; }
