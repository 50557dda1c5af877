// The platform message box for X11, drawn with plain Xlib so that it works even when Tk could
// not be initialised: a fixed-size dialog window centred on the screen with the caption as
// title, a red error icon, the text and one OK button.  It blocks until OK is clicked, Return,
// Enter, space or Escape is pressed, or the window is closed.  Without a display the caption
// and the text go to standard error.
#include "runtime/message_box.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Opens its own X connection, lays out the message, builds a window sized to fit and runs a
// private event loop until the user dismisses it. Text goes from UTF-8 to Latin-1 before it is
// split into lines, so wrapping and measuring work on the one-byte characters finally drawn. Box
// carries the geometry, colours and press state between the event loop and Draw; its other fields
// must be filled before the loop starts, since the first Expose paints from them.
constexpr int kMaxColumns = 100;   // longer lines wrap
constexpr int kMaxLines = 40;      // the rest is summarised in one line
constexpr int kMargin = 16;
constexpr int kIconSize = 36;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 28;

// The core "fixed" font is Latin-1: characters of UTF-8 text beyond it are shown as "?".
std::string Utf8ToLatin1(const char *text) {
    std::string out;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    while (*p) {
        unsigned char c = *p;
        if (c < 0x80) { out += static_cast<char>(c); p++; continue; }
        // The lead byte gives the number of continuation bytes, and the mask below keeps its
        // payload bits: 0xC3 0xA9 has one extra byte, starts as 0xC3 & 0x1F = 3 and becomes 3 << 6
        // | 0x29 = 0xE9.
        int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
        unsigned cp = c & (0x3F >> extra);
        int i = 1;
        // The terminating zero is not a continuation byte, so a sequence cut short stops here
        // before reading past the end of the text.
        for (; i <= extra && (p[i] & 0xC0) == 0x80; i++) cp = (cp << 6) | (p[i] & 0x3F);
        if (extra == 0 || i <= extra) { out += static_cast<char>(c); p++; continue; }  // not UTF-8: keep the byte
        out += cp <= 0xFF ? static_cast<char>(cp) : '?';
        p += extra + 1;
    }
    return out;
}

// Splits at newlines, turns tabs into spaces and cuts long lines at a fixed length, not at word
// boundaries. An empty text gives one blank line, and a final newline adds one.
std::vector<std::string> LayOut(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        for (char &c : line) if (c == '\t') c = ' ';
        // The body runs before the test so that blank lines are kept; a line of 250 characters
        // becomes pieces of 100, 100 and 50.
        do {
            lines.push_back(line.substr(0, kMaxColumns));
            line = line.size() > static_cast<size_t>(kMaxColumns) ? line.substr(kMaxColumns) : "";
        } while (!line.empty());
        start = end + 1;
    }
    if (lines.size() > static_cast<size_t>(kMaxLines)) {
        // One slot is kept for the summary: of 45 lines, 39 stay, 6 are counted as hidden and the
        // total is 40.
        size_t hidden = lines.size() - (kMaxLines - 1);
        lines.resize(kMaxLines - 1);
        lines.push_back("... (" + std::to_string(hidden) + " more lines)");
    }
    return lines;
}

int IgnoreXError(Display *, XErrorEvent *) { return 0; }

unsigned long Colour(Display *display, const char *name, unsigned long fallback) {
    XColor exact, screen;
    Colormap map = DefaultColormap(display, DefaultScreen(display));
    if (XAllocNamedColor(display, map, name, &screen, &exact)) return screen.pixel;
    return fallback;
}

// The X handles are plain values that PlatformMessageBox creates and releases; Box does no
// clean-up for them.
struct Box {
    Display *display;
    Window window;
    GC gc;
    XFontStruct *font;
    std::vector<std::string> lines;
    int width, height, lineHeight;
    int buttonX, buttonY;
    unsigned long background, foreground, red, white, buttonFace, shadow;
    bool buttonPressed = false;

    // Repaints the whole window from the fields, background first, because the X server need not
    // keep what was covered. Everything shares one GC, so a step that needs another colour or line
    // width must set it first.
    void Draw() {
        XSetForeground(display, gc, background);
        XFillRectangle(display, window, gc, 0, 0, width, height);
        // Error icon: a red disc with a white cross.
        XSetForeground(display, gc, red);
        XFillArc(display, window, gc, kMargin, kMargin, kIconSize, kIconSize, 0, 360 * 64);
        XSetForeground(display, gc, white);
        XSetLineAttributes(display, gc, 4, LineSolid, CapRound, JoinRound);
        // The cross is inset 11 pixels from the icon's edges: it runs from 27 to 41 on both axes,
        // centred on 34 like the disc.
        int a = kMargin + 11, b = kMargin + kIconSize - 11;
        XDrawLine(display, window, gc, a, a, b, b);
        XDrawLine(display, window, gc, a, b, b, a);
        XSetLineAttributes(display, gc, 1, LineSolid, CapButt, JoinMiter);
        XSetForeground(display, gc, foreground);
        int x = kMargin * 2 + kIconSize;
        int y = kMargin + font->ascent;
        for (const std::string &line : lines) {
            XDrawString(display, window, gc, x, y, line.data(), static_cast<int>(line.size()));
            y += lineHeight;
        }
        // The OK button, drawn sunken while pressed.
        XSetForeground(display, gc, buttonFace);
        XFillRectangle(display, window, gc, buttonX, buttonY, kButtonWidth, kButtonHeight);
        XSetForeground(display, gc, buttonPressed ? white : shadow);
        // XDrawRectangle covers one pixel more than the size given, hence the - 1 to stay on the
        // button's face; the + 3 below puts the outer frame two pixels out on every side.
        XDrawRectangle(display, window, gc, buttonX, buttonY, kButtonWidth - 1, kButtonHeight - 1);
        XSetForeground(display, gc, foreground);
        XDrawRectangle(display, window, gc, buttonX - 2, buttonY - 2, kButtonWidth + 3, kButtonHeight + 3);
        int okWidth = XTextWidth(font, "OK", 2);
        XDrawString(display, window, gc, buttonX + (kButtonWidth - okWidth) / 2,
                    buttonY + (kButtonHeight + font->ascent - font->descent) / 2, "OK", 2);
        XFlush(display);
    }

    bool InButton(int x, int y) const {
        return x >= buttonX && x < buttonX + kButtonWidth && y >= buttonY && y < buttonY + kButtonHeight;
    }
};

}  // namespace

void PlatformMessageBox(const char *caption, const char *text) {
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: %s\n", caption, text);
        std::fflush(stderr);
        return;
    }
    // Xlib's default handler ends the process on any protocol error (a focus request that
    // races the window manager, say); the box only needs to survive until it is dismissed.
    XErrorHandler previousHandler = XSetErrorHandler(IgnoreXError);
    int screen = DefaultScreen(display);
    Box box;
    box.display = display;
    box.font = XLoadQueryFont(display, "fixed");
    if (!box.font) box.font = XQueryFont(display, XGContextFromGC(DefaultGC(display, screen)));
    box.lines = LayOut(Utf8ToLatin1(text));
    box.lineHeight = box.font->ascent + box.font->descent + 2;

    int textWidth = 0;
    for (const std::string &line : box.lines) {
        int w = XTextWidth(box.font, line.data(), static_cast<int>(line.size()));
        if (w > textWidth) textWidth = w;
    }
    int textHeight = static_cast<int>(box.lines.size()) * box.lineHeight;
    // The margins lie left of the icon, between icon and text, and right of the text, so the width
    // is 84 plus the widest line, but at least 260.
    box.width = kMargin * 3 + kIconSize + textWidth;
    if (box.width < 260) box.width = 260;
    int bodyHeight = textHeight > kIconSize ? textHeight : kIconSize;
    // When the icon is taller than the text, the height is 48 + 36 + 28 + 4 = 116, which puts the
    // button at y = 72.
    box.height = kMargin * 3 + bodyHeight + kButtonHeight + 4;
    box.buttonX = (box.width - kButtonWidth) / 2;
    box.buttonY = box.height - kMargin - kButtonHeight;

    unsigned long black = BlackPixel(display, screen), whitePixel = WhitePixel(display, screen);
    box.background = Colour(display, "gray90", whitePixel);
    box.foreground = black;
    box.red = Colour(display, "red3", black);
    box.white = whitePixel;
    box.buttonFace = Colour(display, "gray82", whitePixel);
    box.shadow = Colour(display, "gray40", black);

    int x = (DisplayWidth(display, screen) - box.width) / 2;
    int y = (DisplayHeight(display, screen) - box.height) / 2;
    // A box larger than the screen would get a negative origin; clamping to 0 keeps its top left
    // corner visible.
    box.window = XCreateSimpleWindow(display, RootWindow(display, screen), x < 0 ? 0 : x, y < 0 ? 0 : y,
                                     static_cast<unsigned>(box.width), static_cast<unsigned>(box.height),
                                     1, black, box.background);

    // Title: WM_NAME for every window manager, _NET_WM_NAME in UTF-8 for current ones.
    XStoreName(display, box.window, Utf8ToLatin1(caption).c_str());
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, box.window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(caption),
                    static_cast<int>(std::strlen(caption)));
    Atom dialogType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, box.window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char *>(&dialogType), 1);
    Atom modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
    // Written before the window is mapped, because window managers read the initial state at that
    // moment; later changes have to be requested by message.
    XChangeProperty(display, box.window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char *>(&modal), 1);
    XSizeHints *hints = XAllocSizeHints();
    if (hints) {
        hints->flags = PPosition | PMinSize | PMaxSize;
        hints->x = x;
        hints->y = y;
        // Equal minimum and maximum sizes ask the window manager for a fixed size; the layout is
        // computed once and does not adapt.
        hints->min_width = hints->max_width = box.width;
        hints->min_height = hints->max_height = box.height;
        XSetWMNormalHints(display, box.window, hints);
        XFree(hints);
    }
    XClassHint classHint;
    char resName[] = "pellix", resClass[] = "Pellix";
    classHint.res_name = resName;
    classHint.res_class = resClass;
    XSetClassHint(display, box.window, &classHint);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    // Asks for a message when the user closes the window; otherwise the window manager may cut the
    // connection, on which Xlib ends the process.
    XSetWMProtocols(display, box.window, &deleteWindow, 1);

    // Events are selected before mapping, or the first Expose and MapNotify could be missed,
    // leaving the box unpainted and without focus.
    XSelectInput(display, box.window,
                 ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    box.gc = XCreateGC(display, box.window, 0, nullptr);
    XSetFont(display, box.gc, box.font->fid);
    XMapRaised(display, box.window);

    bool done = false, destroyed = false;
    while (!done) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
            case Expose:
                // The count says how many Expose events are still to follow; as Draw repaints
                // everything, only the last one needs it.
                if (event.xexpose.count == 0) box.Draw();
                break;
            case MapNotify:
                // Without a window manager nobody else gives the box the keyboard.
                XSetInputFocus(display, box.window, RevertToPointerRoot, CurrentTime);
                break;
            case KeyPress: {
                KeySym key = XLookupKeysym(&event.xkey, 0);
                if (key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space) done = true;
                break;
            }
            case ButtonPress:
                if (event.xbutton.button == Button1 && box.InButton(event.xbutton.x, event.xbutton.y)) {
                    box.buttonPressed = true;
                    box.Draw();
                }
                break;
            case ButtonRelease:
                // A click counts only when pressed and released on the button; releasing elsewhere
                // cancels it and redraws the button raised.
                if (event.xbutton.button == Button1 && box.buttonPressed) {
                    box.buttonPressed = false;
                    if (box.InButton(event.xbutton.x, event.xbutton.y)) done = true;
                    else box.Draw();
                }
                break;
            case ClientMessage:
                if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) done = true;
                break;
            case DestroyNotify:
                // The window is already gone, so the clean-up must not destroy it again.
                destroyed = true;
                done = true;
                break;
            default:
                break;
        }
    }
    XFreeGC(display, box.gc);
    if (!destroyed) XDestroyWindow(display, box.window);
    XCloseDisplay(display);  // also releases the font
    // Restored last, because closing the connection still sends pending requests and can deliver
    // their errors.
    XSetErrorHandler(previousHandler);
}
