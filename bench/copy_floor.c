/* The I/O floor of one discveil run, as a small static C program that does
 * the run's fixed I/O and nothing else: read the exchange file, write it to
 * a new work file in whole blocks of 64 KiB, flush the work file to the disk
 * (unless "-n" is given), close it and rename it over the exchange file.
 * scripts/bench/compare-cp.sh times discveil against it. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { kBlock = 1 << 16 };

/* Reads until the block is full or the file ends: the last block alone may
 * be short, as discveil's are. */
static ssize_t readBlock(int in, char* block) {
    ssize_t filled = 0;
    while (filled < kBlock) {
        const ssize_t n = read(in, block + filled, (size_t)(kBlock - filled));
        if (n < 0) return -1;
        if (n == 0) break;
        filled += n;
    }
    return filled;
}

int main(int argc, char** argv) {
    const int sync = !(argc > 1 && strcmp(argv[1], "-n") == 0);
    const int in = open("JWC_TEMP.TXT", O_RDONLY);
    if (in < 0) return 1;
    /* A new file: whatever was left under the name goes first. */
    unlink("JWC_TEMP.$$$");
    const int out = open("JWC_TEMP.$$$", O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (out < 0) return 1;
    static char block[kBlock];
    ssize_t n;
    while ((n = readBlock(in, block)) > 0) {
        if (write(out, block, (size_t)n) != n) return 1;
    }
    if (n < 0) return 1;
    close(in);
    if (sync && fsync(out) != 0) return 1;
    if (close(out) != 0) return 1;
    return rename("JWC_TEMP.$$$", "JWC_TEMP.TXT") == 0 ? 0 : 1;
}
