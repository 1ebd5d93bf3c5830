/* The floor of a dispatch run: a program that only writes a one-line file,
   the script "COMMAND MEMO.TXT " (cat unless one is given), CR LF.
     floor [COMMAND] */
#include <stdio.h>

int main(int argc, char **argv) {
  FILE *f = fopen("ZUKIRAEX.BAT", "wb");
  if (f == NULL) return 1;
  fputs(argc > 1 ? argv[1] : "cat", f);
  fputs(" MEMO.TXT \r\n", f);
  return fclose(f) == 0 ? 0 : 1;
}
