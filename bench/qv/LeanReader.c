/* The least a process and thread lister reads: /proc/PID/stat of every
   process, and the task folder only of processes with more than one thread. */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Field 20 of a stat line (num_threads), counted after the last ')'. */
static long threadCount(const char* line) {
    /* The command name in field 2 may itself hold spaces and brackets, so counting starts at the
       last bracket. */
    const char* p = strrchr(line, ')');
    if (p == NULL)
        return 1;
    /* Each space opens the next field: after 18 of them p stands on field 20. A line that ends
       early yields 0, which main() treats as a single thread. */
    int field = 2;
    while (*p && field < 20) {
        if (*p++ == ' ')
            ++field;
    }
    return strtol(p, NULL, 10);
}

int main(void) {
    char line[4096];
    char path[600];
    long processes = 0, threads = 0;
    DIR* proc = opendir("/proc");
    if (proc == NULL)
        return 1;
    struct dirent* entry;
    while ((entry = readdir(proc)) != NULL) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        snprintf(path, sizeof path, "/proc/%s/stat", entry->d_name);
        int fd = open(path, O_RDONLY);
        if (fd < 0)
            continue;
        /* One byte stays free for the terminator that strrchr relies on. */
        ssize_t n = read(fd, line, sizeof line - 1);
        close(fd);
        /* A process can end between the listing and the read; it is then left out of both counts. */
        if (n <= 0)
            continue;
        line[n] = '\0';
        ++processes;
        if (threadCount(line) <= 1) {
            ++threads;
            continue;
        }
        snprintf(path, sizeof path, "/proc/%s/task", entry->d_name);
        DIR* tasks = opendir(path);
        /* The process is already counted here, but adds no threads if its folder has gone. */
        if (tasks == NULL)
            continue;
        struct dirent* task;
        while ((task = readdir(tasks)) != NULL) {
            if (task->d_name[0] < '1' || task->d_name[0] > '9')
                continue;
            snprintf(path, sizeof path, "/proc/%s/task/%s/stat", entry->d_name, task->d_name);
            fd = open(path, O_RDONLY);
            if (fd < 0)
                continue;
            /* Only the success of the read matters, so the text needs no terminator and may
               overwrite the process's own line. */
            if (read(fd, line, sizeof line) > 0)
                ++threads;
            close(fd);
        }
        closedir(tasks);
    }
    closedir(proc);
    printf("%ld processes, %ld threads\n", processes, threads);
    return 0;
}
