/* The least work the cutting job needs, as a yardstick for d88cut: read the
 * image whole, recognise each disk by its boot sum, and write each file
 * straight from the offsets its sectors have on a well-formed disk (16 records
 * of 256 bytes per track, in order), into a new file that then takes the
 * file's name, so that each output is replaced whole; a signal that ends the
 * process first removes the new file (a handler for each such signal, and the
 * signals held while the file is made). It checks nothing else and serves only
 * for measurements on well-formed images such as the demo image. */
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#define HEADER_SIZE 0x2B0
#define RECORD_SIZE (16 + 256)

struct cut {
    int track, sector, length;
};

static const struct cut disk_a[] = {{20, 5, 1280},  {20, 10, 1280}, {20, 15, 1280}, {22, 4, 1280}, {22, 9, 1280},
                                    {22, 14, 1280}, {24, 3, 1280},  {24, 8, 1280},  {24, 13, 1280}};
static const struct cut disk_b[] = {{39, 1, 1792},  {39, 13, 1280}, {41, 2, 1280}, {41, 7, 1280},
                                    {41, 12, 1280}, {43, 1, 1280},  {43, 6, 1280}, {43, 11, 1280}};
static const struct cut disk_c[] = {{20, 5, 1280},  {20, 10, 1280}, {20, 15, 1280}, {22, 4, 1280},  {22, 9, 1280},
                                    {22, 14, 1280}, {24, 3, 1280},  {24, 8, 1280},  {24, 13, 1280}, {70, 1, 1280}};
static const char* const names_b[] = {"DRIVER", "MUS200", "MUS201", "MUS202", "MUS203", "MUS204", "MUS205", "MUS206"};

static char temporary_name[32];
static volatile sig_atomic_t temporary_marked;

static void remove_and_end(int signal) {
    if (temporary_marked) unlink(temporary_name);
    raise(signal);
}

static void install_handlers(void) {
    struct sigaction action = {0};
    action.sa_handler = remove_and_end;
    action.sa_flags = (int)SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal == SIGKILL || signal == SIGSTOP || signal == SIGCHLD || signal == SIGCONT || signal == SIGTSTP ||
            signal == SIGTTIN || signal == SIGTTOU || signal == SIGURG || signal == SIGWINCH || signal == SIGXFSZ) {
            continue;
        }
        sigaction(signal, &action, NULL);
    }
}

static uint32_t le32(const unsigned char* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static void cut_disk(const unsigned char* disk, const struct cut* cuts, int count, const char* pattern,
                     const char* const* names) {
    for (int i = 0; i < count; ++i) {
        char name[16];
        if (names != NULL) {
            snprintf(name, sizeof name, "%s", names[i]);
        } else {
            snprintf(name, sizeof name, pattern, i);
        }
        printf("cutting ... %s\n", name);
        sigset_t all, before;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &before);
        snprintf(temporary_name, sizeof temporary_name, ".%s.tmp", name);
        FILE* out = fopen(temporary_name, "wbx");
        temporary_marked = out != NULL;
        sigprocmask(SIG_SETMASK, &before, NULL);
        if (out == NULL) continue;
        int track = cuts[i].track, r = cuts[i].sector;
        for (int piece = 0; piece < cuts[i].length / 256; ++piece) {
            fwrite(disk + le32(disk + 0x20 + 4 * track) + (r - 1) * RECORD_SIZE + 16, 1, 256, out);
            if (r == 16) {
                ++track;
                r = 1;
            } else {
                ++r;
            }
        }
        if (fclose(out) == 0) rename(temporary_name, name);
        temporary_marked = 0;
    }
}

int main(int argc, char** argv) {
    if (argc != 2) return 1;
    FILE* in = fopen(argv[1], "rb");
    if (in == NULL) return 1;
    fseek(in, 0, SEEK_END);
    const long size = ftell(in);
    fseek(in, 0, SEEK_SET);
    unsigned char* image = malloc((size_t)size);
    if (image == NULL || fread(image, 1, (size_t)size, in) != (size_t)size) return 1;
    fclose(in);

    install_handlers();
    for (long at = 0; at + HEADER_SIZE <= size && le32(image + at + 0x1C) != 0; at += le32(image + at + 0x1C)) {
        const unsigned char* disk = image + at;
        const unsigned char* boot = disk + le32(disk + 0x20) + 16;
        unsigned sum = 0;
        for (int i = 0; i < 256; ++i) sum += boot[i];
        const char* recognised = "\x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n";
        if (sum == 41011) {
            printf("Disk A %s", recognised);
            cut_disk(disk, disk_a, 9, "MUS1%02d", NULL);
        } else if (sum == 14614) {
            printf("Disk B %s", recognised);
            cut_disk(disk, disk_b, 8, NULL, names_b);
        } else if (sum == 48686) {
            printf("Disk C %s", recognised);
            cut_disk(disk, disk_c, 10, "MUS3%02d", NULL);
        }
    }
    free(image);
    return 0;
}
