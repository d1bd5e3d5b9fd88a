/* The I/O floor of one discveil run, as a small static C program: read the
 * exchange file, write it to the work file, flush it to the disk (unless
 * "-n" is given) and rename it over the exchange file, as discveil's
 * copy-back does. scripts/bench/compare-cp.sh times discveil against it. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const int sync = !(argc > 1 && strcmp(argv[1], "-n") == 0);
    int in = open("JWC_TEMP.TXT", O_RDONLY);
    int out = open("JWC_TEMP.$$$", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0) return 1;
    static char buffer[1 << 16];
    ssize_t n;
    while ((n = read(in, buffer, sizeof buffer)) > 0) {
        if (write(out, buffer, (size_t)n) != n) return 1;
    }
    if (n < 0) return 1;
    close(in);
    if (sync && fsync(out) != 0) return 1;
    if (close(out) != 0) return 1;
    return rename("JWC_TEMP.$$$", "JWC_TEMP.TXT") == 0 ? 0 : 1;
}
