/*
 * Prints what ZKIKE_DerToPem returns, and what it leaves in length, for null input.
 */
#include <stdio.h>
int ZKIKE_DerToPem(const unsigned char* der, int derLength, unsigned char* pem, int* pemLength);
int main(void) { int length = -1, result = ZKIKE_DerToPem(NULL, 0, NULL, &length); printf("%d %d\n", result, length); return 0; }
