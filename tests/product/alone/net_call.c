/*
 * Prints what U_InitializeSettingValue returns when given a null buffer.
 */
#include <stdio.h>
int U_InitializeSettingValue(unsigned char* buffer);
int main(void) { printf("%d\n", U_InitializeSettingValue(NULL)); return 0; }
