/* A folder as a slow share serves it: a FUSE pass-through that waits a
 * fixed time in every call before passing it to the real folder beneath.
 * Nothing is cached by the kernel, so every stat, listing step, open and
 * read of the program reaches it, as each would cross the network.
 *
 *   quorel-delayed-folder SOURCE MOUNTPOINT DELAY_US [fuse options]
 *
 * Built by scripts/bench.sh; unmounted with "fusermount3 -u MOUNTPOINT". */

#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <fuse.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

/* Serves a source folder through FUSE, paying a fixed sleep in every callback before doing the
   same call on the real folder through an open descriptor of it. main must set source_fd and
   delay_us before fuse_main starts, since every callback reads them. Init turns off the kernel's
   caches so no call is answered without reaching a callback. Open files keep their descriptor in
   fi->fh; open folders keep a Folder_Walk there, freed by Releasedir. */
static int source_fd = -1;
/* Replaced by the third argument in main. strtol gives 0 for text that is not a number, so no wait
   at all. A negative value makes nanosleep fail with EINVAL, which ends Delay's loop at once. */
static long delay_us = 2000;

static void Delay(void)
{
    /* Splits microseconds into seconds and nanoseconds: 2500000 µs becomes {2, 500000000}. */
    struct timespec wait = {delay_us / 1000000, (delay_us % 1000000) * 1000};
    /* When a signal interrupts it, nanosleep writes the time left back into wait. The loop then
       sleeps only that remainder, so the total stays one delay. */
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

/* Paths beneath the source folder, relative to it. */
static const char* Relative(const char* path)
{
    /* Strips every leading slash so the path is relative to source_fd for the *at calls. The mount
       root "/" becomes ".", the source folder itself. */
    while (*path == '/')
        ++path;
    return *path ? path : ".";
}

static void* Init(struct fuse_conn_info* conn, struct fuse_config* cfg)
{
    (void)conn;
    /* Reports the source's own inode numbers instead of ones FUSE would make up. */
    cfg->use_ino = 1;
    /* Zero timeouts make the kernel look up and stat again each time instead of answering from its
       cache. direct_io also bypasses the page cache, so every read and write reaches Read and
       Write. */
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    cfg->direct_io = 1;
    return NULL;
}

static int Getattr(const char* path, struct stat* st, struct fuse_file_info* fi)
{
    Delay();
    /* With an open handle, stats the held descriptor. Otherwise stats the path without following a
       final symbolic link. */
    int result = fi ? fstat((int)fi->fh, st) : fstatat(source_fd, Relative(path), st, AT_SYMLINK_NOFOLLOW);
    return result == 0 ? 0 : -errno;
}

/* The state of one open folder between Readdir calls: the stream, an entry read but not yet taken
   by the kernel's buffer, and the offset where the walk stopped. */
struct Folder_Walk
{
    DIR* dir;
    struct dirent* entry;
    off_t offset;
};

static int Opendir(const char* path, struct fuse_file_info* fi)
{
    Delay();
    int fd = openat(source_fd, Relative(path), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return -errno;
    /* calloc leaves entry NULL and offset 0, which matches the first Readdir call's offset 0, so
       that call does not seek. */
    struct Folder_Walk* walk = calloc(1, sizeof *walk);
    if (!walk) {
        close(fd);
        return -ENOMEM;
    }
    /* On success the stream owns fd, and closedir in Releasedir closes it. On failure fd is closed
       here. */
    walk->dir = fdopendir(fd);
    if (!walk->dir) {
        int error = errno;
        close(fd);
        free(walk);
        return -error;
    }
    fi->fh = (uint64_t)(uintptr_t)walk;
    return 0;
}

/* One buffer of entries a call, each with its offset: the kernel comes
 * back for the next buffer, and each of those calls waits too. */
static int Readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info* fi,
                   enum fuse_readdir_flags flags)
{
    (void)path;
    (void)flags;
    Delay();
    struct Folder_Walk* walk = (struct Folder_Walk*)(uintptr_t)fi->fh;
    /* A call at any other offset than where the walk stopped, such as a rewind to 0, seeks the
       stream there and drops the pending entry. */
    if (offset != walk->offset) {
        seekdir(walk->dir, offset);
        walk->entry = NULL;
        walk->offset = offset;
    }
    for (;;) {
        if (!walk->entry) {
            walk->entry = readdir(walk->dir);
            if (!walk->entry)
                break;
        }
        struct stat st;
        memset(&st, 0, sizeof st);
        st.st_ino = walk->entry->d_ino;
        /* Shifting a DT_ value left by 12 gives the S_IF type bits, so DT_DIR 4 becomes 040000;
           the permission bits stay zero. */
        st.st_mode = (mode_t)(walk->entry->d_type << 12);
        off_t next = telldir(walk->dir);
        /* A nonzero return means the buffer is full. The entry stays in walk->entry and is sent
           first by the next call at the same offset. */
        if (fill(buffer, walk->entry->d_name, &st, next, 0))
            break;
        walk->entry = NULL;
        walk->offset = next;
    }
    return 0;
}

static int Releasedir(const char* path, struct fuse_file_info* fi)
{
    (void)path;
    Delay();
    struct Folder_Walk* walk = (struct Folder_Walk*)(uintptr_t)fi->fh;
    closedir(walk->dir);
    free(walk);
    return 0;
}

static int Open(const char* path, struct fuse_file_info* fi)
{
    Delay();
    /* With O_NOFOLLOW cleared from the kernel's flags, a final symbolic link is followed. */
    int fd = openat(source_fd, Relative(path), fi->flags & ~O_NOFOLLOW);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int Create(const char* path, mode_t mode, struct fuse_file_info* fi)
{
    Delay();
    int fd = openat(source_fd, Relative(path), fi->flags, mode);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int Read(const char* path, char* buffer, size_t size, off_t offset, struct fuse_file_info* fi)
{
    (void)path;
    Delay();
    /* pread at the kernel's offset needs no shared file position. The result is the byte count, or
       the negated errno as FUSE expects. */
    ssize_t count = pread((int)fi->fh, buffer, size, offset);
    return count < 0 ? -errno : (int)count;
}

static int Write(const char* path, const char* buffer, size_t size, off_t offset, struct fuse_file_info* fi)
{
    (void)path;
    Delay();
    ssize_t count = pwrite((int)fi->fh, buffer, size, offset);
    return count < 0 ? -errno : (int)count;
}

static int Release(const char* path, struct fuse_file_info* fi)
{
    (void)path;
    Delay();
    close((int)fi->fh);
    return 0;
}

static int Fsync(const char* path, int datasync, struct fuse_file_info* fi)
{
    (void)path;
    Delay();
    int result = datasync ? fdatasync((int)fi->fh) : fsync((int)fi->fh);
    return result == 0 ? 0 : -errno;
}

static int Rename(const char* from, const char* to, unsigned int flags)
{
    Delay();
    /* The kernel's rename flags pass through unchanged. Whole files saved and renamed into place
       arrive here. */
    int result = renameat2(source_fd, Relative(from), source_fd, Relative(to), flags);
    return result == 0 ? 0 : -errno;
}

static int Unlink(const char* path)
{
    Delay();
    return unlinkat(source_fd, Relative(path), 0) == 0 ? 0 : -errno;
}

static int Mkdir(const char* path, mode_t mode)
{
    Delay();
    return mkdirat(source_fd, Relative(path), mode) == 0 ? 0 : -errno;
}

static int Rmdir(const char* path)
{
    Delay();
    return unlinkat(source_fd, Relative(path), AT_REMOVEDIR) == 0 ? 0 : -errno;
}

static int Link(const char* from, const char* to)
{
    Delay();
    return linkat(source_fd, Relative(from), source_fd, Relative(to), 0) == 0 ? 0 : -errno;
}

static int Chmod(const char* path, mode_t mode, struct fuse_file_info* fi)
{
    Delay();
    int result = fi ? fchmod((int)fi->fh, mode) : fchmodat(source_fd, Relative(path), mode, 0);
    return result == 0 ? 0 : -errno;
}

static int Truncate(const char* path, off_t size, struct fuse_file_info* fi)
{
    Delay();
    if (fi)
        return ftruncate((int)fi->fh, size) == 0 ? 0 : -errno;
    /* Without an open handle, the file is opened only for the truncate and closed again. */
    int fd = openat(source_fd, Relative(path), O_WRONLY);
    if (fd < 0)
        return -errno;
    int result = ftruncate(fd, size) == 0 ? 0 : -errno;
    close(fd);
    return result;
}

static int Utimens(const char* path, const struct timespec times[2], struct fuse_file_info* fi)
{
    Delay();
    int result = fi ? futimens((int)fi->fh, times) : utimensat(source_fd, Relative(path), times, AT_SYMLINK_NOFOLLOW);
    return result == 0 ? 0 : -errno;
}

static int Statfs(const char* path, struct statvfs* st)
{
    (void)path;
    Delay();
    /* Reports the source folder's file system, whatever path is asked about. */
    return fstatvfs(source_fd, st) == 0 ? 0 : -errno;
}

static const struct fuse_operations Operations = {
    .init = Init,
    .getattr = Getattr,
    .opendir = Opendir,
    .readdir = Readdir,
    .releasedir = Releasedir,
    .open = Open,
    .create = Create,
    .read = Read,
    .write = Write,
    .release = Release,
    .fsync = Fsync,
    .rename = Rename,
    .unlink = Unlink,
    .mkdir = Mkdir,
    .rmdir = Rmdir,
    .link = Link,
    .chmod = Chmod,
    .truncate = Truncate,
    .utimens = Utimens,
    .statfs = Statfs,
};

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: %s SOURCE MOUNTPOINT DELAY_US [fuse options]\n", argv[0]);
        return 2;
    }
    source_fd = open(argv[1], O_RDONLY | O_DIRECTORY);
    if (source_fd < 0) {
        perror(argv[1]);
        return 1;
    }
    delay_us = strtol(argv[3], NULL, 10);
    /* FUSE takes the program name, the mount point and the options. */
    char* fuse_argv[64];
    int fuse_argc = 0;
    fuse_argv[fuse_argc++] = argv[0];
    fuse_argv[fuse_argc++] = argv[2];
    for (int i = 4; i < argc && fuse_argc < 63; ++i)
        fuse_argv[fuse_argc++] = argv[i];
    fuse_argv[fuse_argc] = NULL;
    /* Keeps the process's own umask from clearing bits of the modes that Create and Mkdir pass to
       openat and mkdirat. */
    umask(0);
    return fuse_main(fuse_argc, fuse_argv, &Operations, NULL);
}
