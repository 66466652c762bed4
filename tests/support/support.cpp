// Test fixtures live in their own headers beside this file.
