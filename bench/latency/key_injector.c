/* key_injector: presses keys in an X display through XTest, as a player would, and notes when
 * each press reached the X server, on the monotonic clock the frame probe uses.
 *
 *   key_injector OUTFILE PRESSES SEED
 *
 * First it takes the game from the title into the endless mode (Z, Down, Z), then waits for the
 * countdown, then presses Up PRESSES times, each held 40 ms, with gaps drawn from 0.9 to 1.2 s so
 * that the presses fall at every phase of the game's 16 ms frames and the cat has landed from
 * the jump before. OUTFILE gets one line a press: the monotonic nanoseconds just before the key
 * went to the server and just after the server had taken it (XSync). */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static long long now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void sleep_ns(long long ns) {
    struct timespec t = {ns / 1000000000LL, ns % 1000000000LL};
    nanosleep(&t, NULL);
}

/* Down, held, up; the times around the key going down. */
static void press(Display* display, KeySym key, long long* sent, long long* taken) {
    const KeyCode code = XKeysymToKeycode(display, key);
    *sent = now_ns();
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XSync(display, False);
    *taken = now_ns();
    sleep_ns(40000000LL);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: key_injector OUTFILE PRESSES SEED\n");
        return 2;
    }
    const int presses = atoi(argv[2]);
    srand((unsigned)atoi(argv[3]));
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "key_injector: cannot open the display\n");
        return 1;
    }
    FILE* out = fopen(argv[1], "w");
    if (!out) return 1;
    long long sent, taken;
    const KeySym menu[] = {XK_z, XK_Down, XK_z};
    for (int i = 0; i < 3; ++i) {
        press(display, menu[i], &sent, &taken);
        sleep_ns(500000000LL);
    }
    sleep_ns(3500000000LL); /* the fade and the countdown */
    for (int i = 0; i < presses; ++i) {
        sleep_ns(900000000LL + (long long)(rand() % 300000) * 1000LL);
        press(display, XK_Up, &sent, &taken);
        fprintf(out, "%lld %lld\n", sent, taken);
        fflush(out);
    }
    press(display, XK_Escape, &sent, &taken);
    fclose(out);
    XCloseDisplay(display);
    return 0;
}
