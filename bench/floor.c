/* The floor of a dispatch run: a program that only writes a one-line file. */
#include <stdio.h>

int main(void) {
  FILE *f = fopen("ZUKIRAEX.BAT", "wb");
  if (f == NULL) return 1;
  fputs("cat MEMO.TXT \r\n", f);
  return fclose(f) == 0 ? 0 : 1;
}
