// A stand-in slide show for the end-to-end tests: a window of the class a slide show has, with a slide
// pane inside, that prints every key and button it receives ("key Up", "button 3 1209,300"), one per line.
// Usage: fake_slideshow [class [width height]]

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* cls = argc > 1 ? argv[1] : "screenClass";
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "fake_slideshow: no display\n");
        return 1;
    }
    const int screen = DefaultScreen(d);
    const int w = argc > 3 ? std::atoi(argv[2]) : DisplayWidth(d, screen);
    const int h = argc > 3 ? std::atoi(argv[3]) : DisplayHeight(d, screen);
    const Window show =
        XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, w, h, 0, BlackPixel(d, screen), 0x505a64);
    const Window pane =
        XCreateSimpleWindow(d, show, w / 8, h / 8, w * 3 / 4, h * 3 / 4, 0, BlackPixel(d, screen), 0xf0f0f0);
    XClassHint hint;
    std::string instance = "slideshow";
    std::string name = cls;
    hint.res_name = instance.data();
    hint.res_class = name.data();
    XSetClassHint(d, show, &hint);
    std::string pane_class = "paneClassDC";
    hint.res_class = pane_class.data();
    XSetClassHint(d, pane, &hint);
    XStoreName(d, show, "Slide Show");
    const long mask = KeyPressMask | ButtonPressMask;
    XSelectInput(d, show, mask);
    XSelectInput(d, pane, mask);
    XMapWindow(d, pane);
    XMapWindow(d, show);
    XFlush(d);
    std::printf("ready %lu\n", show);
    std::fflush(stdout);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == KeyPress) {
            const KeySym sym = XLookupKeysym(&e.xkey, 0);
            const char* s = XKeysymToString(sym);
            std::printf("key %s\n", s ? s : "?");
        } else if (e.type == ButtonPress) {
            std::printf("button %u %d,%d\n", e.xbutton.button, e.xbutton.x_root, e.xbutton.y_root);
        }
        std::fflush(stdout);
    }
}
