/* Desktop start to the first frame on screen, then the idle cost of the home screen.
 *
 *   desktop_start TIDYHOME [ARGS...]        (run under an X server, e.g. xvfb-run)
 *
 * Starts the game, waits for its window to be mapped, then reads the window's centre pixel every
 * half millisecond until it is no longer black: the first presented frame. It then leaves the home
 * screen alone for 10 s and reports the CPU the game used and its peak memory, and ends it. */
#define _DEFAULT_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static double cpuSeconds(pid_t pid) {
    char path[64], buf[1024];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    char* p = strrchr(buf, ')');
    unsigned long utime = 0, stime = 0;
    /* after ")": state and fields 4..13, then utime (14) and stime (15) */
    if (!p || sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) return -1;
    return (double)(utime + stime) / (double)sysconf(_SC_CLK_TCK);
}

static long peakKb(pid_t pid) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* f = fopen(path, "r");
    long kb = -1;
    if (!f) return -1;
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "VmHWM: %ld", &kb) == 1) break;
    fclose(f);
    return kb;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: desktop_start TIDYHOME [ARGS...]\n");
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "no X display\n");
        return 1;
    }
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);
    double start = now();
    pid_t pid = fork();
    if (pid == 0) {
        execv(argv[1], argv + 1);
        _exit(127);
    }
    Window w = 0;
    double mapped = 0;
    while (!w) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify) {
            w = e.xmap.window;
            mapped = now();
        }
    }
    XWindowAttributes a;
    double shown = 0;
    while (!shown && now() - start < 10) {
        if (XGetWindowAttributes(d, w, &a) && a.width > 1) {
            XImage* img = XGetImage(d, w, a.width / 2, a.height / 2, 1, 1, AllPlanes, ZPixmap);
            if (img) {
                if ((XGetPixel(img, 0, 0) & 0xffffff) != 0) shown = now();
                XDestroyImage(img);
            }
        }
        if (!shown) usleep(500);
    }
    double cpu0 = cpuSeconds(pid), t0 = now();
    sleep(10);
    double cpu1 = cpuSeconds(pid), t1 = now();
    long peak = peakKb(pid);
    kill(pid, SIGTERM);
    waitpid(pid, NULL, 0);
    printf("window mapped %.0f ms, first frame %.0f ms after start\n", (mapped - start) * 1000,
           shown ? (shown - start) * 1000 : -1.0);
    printf("idle on the home screen: %.1f %% of a core over %.0f s; peak memory %.1f MB\n",
           100 * (cpu1 - cpu0) / (t1 - t0), t1 - t0, (double)peak / 1024);
    XCloseDisplay(d);
    return shown ? 0 : 1;
}
