/* A disk that fills up, for the tests: loaded with LD_PRELOAD into a program,
 * it lets the files under QF_FULL_DISK_DIR grow by QF_FULL_DISK_FREE bytes in
 * all; a write beyond that is cut short or fails with ENOSPC, as on a real
 * full disk. Space freed by removing files is not given back. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static long long used;

/* How many of len bytes written at offset fit; -1 with errno set when none. */
static ssize_t room(int fd, off_t offset, size_t len) {
    const char *dir = getenv("QF_FULL_DISK_DIR");
    const char *freeText = getenv("QF_FULL_DISK_FREE");
    if (!dir || !freeText || len == 0)
        return (ssize_t)len;
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n < 0)
        return (ssize_t)len;
    path[n] = '\0';
    const size_t dirLen = strlen(dir);
    if (strncmp(path, dir, dirLen) != 0 || (path[dirLen] != '/' && path[dirLen] != '\0'))
        return (ssize_t)len;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return (ssize_t)len;
    const long long end = (long long)offset + (long long)len;
    const long long growth = end > st.st_size ? end - st.st_size : 0;
    const long long left = atoll(freeText) - used;
    if (growth <= left) {
        used += growth;
        return (ssize_t)len;
    }
    const long long fits = (long long)len - (growth - (left > 0 ? left : 0));
    if (fits <= 0) {
        errno = ENOSPC;
        return -1;
    }
    used += left;
    return (ssize_t)fits;
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

ssize_t write(int fd, const void *buf, size_t len) {
    const off_t at = lseek(fd, 0, SEEK_CUR);
    const ssize_t fits = at < 0 ? (ssize_t)len : room(fd, at, len);
    return fits < 0 ? -1 : NEXT(write)(fd, buf, (size_t)fits);
}

ssize_t pwrite(int fd, const void *buf, size_t len, off_t offset) {
    const ssize_t fits = room(fd, offset, len);
    return fits < 0 ? -1 : NEXT(pwrite)(fd, buf, (size_t)fits, offset);
}

ssize_t pwrite64(int fd, const void *buf, size_t len, off64_t offset) {
    const ssize_t fits = room(fd, (off_t)offset, len);
    return fits < 0 ? -1 : NEXT(pwrite64)(fd, buf, (size_t)fits, offset);
}

ssize_t writev(int fd, const struct iovec *iov, int count) {
    size_t len = 0;
    for (int i = 0; i < count; ++i)
        len += iov[i].iov_len;
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at >= 0 && room(fd, at, len) != (ssize_t)len) {
        errno = ENOSPC;
        return -1;
    }
    return NEXT(writev)(fd, iov, count);
}
