// Tibetan images beside the headers of the results pane, and the `zolfen tibetan...`
// subcommands that configure them.
#include "engine/tcl/tibetan_header_images.h"

#include "engine/tibetan/header_in_tibetan.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <map>
#include <string_view>
#include <unordered_map>

#include <tk.h>

#include "engine/tcl/tcl_words.h"
#include "engine/tibetan/tibetan_renderer.h"
#include "engine/tibetan/tibetan_script.h"

namespace tibetan {

namespace {

const char *const kAssocKey = "pellixTibetanHeaders";
// Idle drawing gives up the event loop after this long, so that the user can scroll (and
// the pane redraws) while images are drawn.
constexpr auto kIdleSlice = std::chrono::milliseconds(8);
// Header images wrap at the pane's width less this many pixels (the text widget's borders,
// padding and highlight), and never at less than kNarrowestWrap.
constexpr int kPaneMargins = 24;
constexpr int kNarrowestWrap = 120;
// Any text gives an image of the common height of its font and size.
const char kReferenceText[] = "\u0F40";

// A header image waiting to be drawn in idle time.
struct Pending {
    std::string tibetan;
    std::shared_ptr<const ImageStyle> style;
};

// The images still to draw in one text widget. Invariant: every key of `pending` is in
// `order`, which lists embedded images in the order of the widget (entries already
// drawn may remain in `order`; they are skipped).
struct WidgetQueue {
    std::deque<std::string> order;
    std::unordered_map<std::string, Pending> pending;
};

}  // namespace

/*
 * HeaderImageState --
 *	Per interpreter: the settings of `zolfen tibetan` and the images still to draw, by
 *	text widget. Lives as the interpreter's associated data.
 */
struct HeaderImageState {
    Tcl_Interp *interp = nullptr;
    bool on = false;
    std::string family;
    int size = 20;
    std::string colour = "black";
    std::map<std::string, WidgetQueue> queues;
    bool idleScheduled = false;
    unsigned long serial = 0;  // names the embedded images
    bool photoSetUp = false;   // see keepPhotoSetUp
};

namespace {

void drawPendingImages(ClientData data);

void deleteState(ClientData data, Tcl_Interp *) {
    auto *state = static_cast<HeaderImageState *>(data);
    if (state->idleScheduled) Tcl_CancelIdleCall(drawPendingImages, state);
    delete state;
}

HeaderImageState &stateOf(Tcl_Interp *interp) {
    void *data = Tcl_GetAssocData(interp, kAssocKey, nullptr);
    if (data == nullptr) {
        auto *state = new HeaderImageState();
        state->interp = interp;
        Tcl_SetAssocData(interp, kAssocKey, deleteState, state);
        data = state;
    }
    return *static_cast<HeaderImageState *>(data);
}

void scheduleIdle(HeaderImageState &state) {
    if (state.idleScheduled) return;
    state.idleScheduled = true;
    Tcl_DoWhenIdle(drawPendingImages, &state);
}

bool embeddedExists(Tcl_Interp *interp, const std::string &widget, const std::string &name) {
    const bool exists = evalWords(interp, {widget, "image", "cget", name, "-image"}) == TCL_OK;
    Tcl_ResetResult(interp);
    return exists;
}

// Draws one waiting image and puts it in place of its blank. False when it cannot be
// drawn (the font went away); a blank no longer in the widget is passed over.
bool drawInto(Tcl_Interp *interp, const std::string &widget, const std::string &embedded,
              const Pending &item) {
    std::string image;
    const bool drawn = tibetanImage(interp, item.tibetan, *item.style, &image);
    if (drawn) evalWords(interp, {widget, "image", "configure", embedded, "-image", image});
    Tcl_ResetResult(interp);
    return drawn;
}

/*
 * drawVisible --
 *	Draws the waiting images of the widget that are in sight now.
 * Results:
 *	False when the widget is gone.
 */
bool drawVisible(Tcl_Interp *interp, const std::string &widget, WidgetQueue &queue) {
    // From the top left of the pane to the end of the line at its bottom right.
    if (evalWords(interp, {widget, "dump", "-image", "@0,0", "@1000000,1000000 lineend"}) != TCL_OK) {
        Tcl_ResetResult(interp);
        return false;
    }
    Tcl_Obj *dump = Tcl_GetObjResult(interp);
    Tcl_IncrRefCount(dump);
    int count = 0;
    Tcl_Obj **items = nullptr;
    std::vector<std::string> inSight;
    if (Tcl_ListObjGetElements(nullptr, dump, &count, &items) == TCL_OK) {
        // Triples: "image", name, index.
        for (int i = 0; i + 2 < count; i += 3) inSight.emplace_back(Tcl_GetString(items[i + 1]));
    }
    Tcl_DecrRefCount(dump);
    Tcl_ResetResult(interp);
    for (const std::string &name : inSight) {
        auto found = queue.pending.find(name);
        if (found == queue.pending.end()) continue;
        const Pending item = std::move(found->second);
        queue.pending.erase(found);
        drawInto(interp, widget, name, item);
    }
    return true;
}

/*
 * drawPendingImages --
 *	Idle handler: draws waiting images for about kIdleSlice, those in sight first, then
 *	from the top of each widget down, and schedules itself again while any wait.
 * Side effects:
 *	Creates photo images; replaces blanks in the widgets. A widget that is gone or was
 *	emptied loses its queue.
 */
void drawPendingImages(ClientData data) {
    auto &state = *static_cast<HeaderImageState *>(data);
    state.idleScheduled = false;
    Tcl_Interp *interp = state.interp;
    Tcl_Preserve(interp);
    Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
    const auto deadline = std::chrono::steady_clock::now() + kIdleSlice;

    std::vector<std::string> widgets;
    for (const auto &entry : state.queues) widgets.push_back(entry.first);
    for (const std::string &widget : widgets) {
        auto it = state.queues.find(widget);
        if (it == state.queues.end()) continue;
        WidgetQueue &queue = it->second;
        bool alive = drawVisible(interp, widget, queue);
        bool drewOne = false;
        while (alive && !queue.order.empty() &&
               (!drewOne || std::chrono::steady_clock::now() < deadline)) {
            const std::string name = queue.order.front();
            queue.order.pop_front();
            auto found = queue.pending.find(name);
            if (found == queue.pending.end()) continue;
            const Pending item = std::move(found->second);
            queue.pending.erase(found);
            alive = drawInto(interp, widget, name, item);
            drewOne = true;
        }
        if (!alive || queue.pending.empty()) state.queues.erase(widget);
    }
    if (!state.queues.empty()) scheduleIdle(state);
    Tcl_RestoreInterpState(interp, saved);
    Tcl_Release(interp);
}

void keptImageChanged(ClientData, int, int, int, int, int, int) {}

/*
 * keepPhotoSetUp --
 *	Keeps for the rest of the run what every photo instance needs on this display, so
 *	that an instance costs no round trip to the X server. Tk sets up each new instance
 *	with the colours "white" and "black", which it frees right away (two colour
 *	allocations, each a round trip, unless a reference keeps them), and the first
 *	instance on a colormap allocates its colour table (256 round trips), which goes when
 *	the last instance goes. Round trips are what make 1000 images slow: under load each
 *	waits for the X server to be scheduled. Held here: a reference to each colour, and
 *	an instance of a small photo on the main window.
 */
void keepPhotoSetUp(Tcl_Interp *interp, HeaderImageState &state) {
    if (state.photoSetUp) return;
    state.photoSetUp = true;
    Tk_Window main = Tk_MainWindow(interp);
    // Never freed: they serve until the process ends.
    Tk_GetColor(interp, main, Tk_GetUid("white"));
    Tk_GetColor(interp, main, Tk_GetUid("black"));
    const char *const keeper = "pellixTibetanKeeper";
    if (Tk_FindPhoto(interp, keeper) != nullptr ||
        evalWords(interp, {"image", "create", "photo", keeper, "-width", "1", "-height", "1"}) == TCL_OK) {
        Tk_GetImage(interp, main, keeper, keptImageChanged, nullptr);
    }
    Tcl_ResetResult(interp);
}

// A transparent image one pixel wide and height pixels high, made once per height.
std::string blankImage(Tcl_Interp *interp, int height) {
    const std::string name = "pellixTibetanBlank" + std::to_string(height);
    if (Tk_FindPhoto(interp, name.c_str()) == nullptr &&
        evalWords(interp, {"image", "create", "photo", name, "-width", "1", "-height",
                           std::to_string(height)}) != TCL_OK) {
        Tcl_ResetResult(interp);
        return std::string();
    }
    Tcl_ResetResult(interp);
    return name;
}

}  // namespace

/*
 * TibetanHeaderImages --
 *	Decides whether the display gets images: Tibetan script on, Tk present, the widget
 *	a text widget, a Tibetan font to draw with. Works out how many images the pane can
 *	show at most (its height over the images' common height), which are drawn at once.
 * Side effects:
 *	Drops the widget's queue when the widget was emptied since it was made; draws the
 *	reference image and makes the blank of that height.
 */
TibetanHeaderImages::TibetanHeaderImages(Tcl_Interp *interp, const char *widget)
    : interp_(interp), state_(&stateOf(interp)), widget_(widget) {
    auto old = state_->queues.find(widget_);
    if (old != state_->queues.end() &&
        (old->second.order.empty() || !embeddedExists(interp, widget_, old->second.order.front()))) {
        state_->queues.erase(old);
    }
    if (!state_->on || !tibetanTkAvailable(interp)) return;
    Tk_Window tkwin = Tk_NameToWindow(interp, widget, Tk_MainWindow(interp));
    Tcl_ResetResult(interp);
    if (tkwin == nullptr || Tk_Class(tkwin) == nullptr || std::strcmp(Tk_Class(tkwin), "Text") != 0) return;

    keepPhotoSetUp(interp, *state_);
    auto style = std::make_shared<ImageStyle>();
    style->family = state_->family;
    style->size = state_->size;
    std::string reference;
    if (!setImageColour(interp, state_->colour.c_str(), style.get()) ||
        !tibetanImage(interp, kReferenceText, *style, &reference)) {
        Tcl_ResetResult(interp);
        return;
    }
    int width = 0;
    int height = 0;
    Tk_PhotoGetSize(Tk_FindPhoto(interp, reference.c_str()), &width, &height);
    blank_ = blankImage(interp, height);
    if (blank_.empty()) return;
    const int pane = std::max(Tk_Height(tkwin), Tk_ReqHeight(tkwin));
    drawBudget_ = pane / std::max(height, 1) + 1;
    const int padding = std::max(2, style->size / 4);
    padding_ = std::to_string(padding);
    // A header wider than the pane wraps within it: the widget's borders and the image's
    // gaps on both sides left out, and some room for the pane's own margins.
    const int paneWidth = Tk_IsMapped(tkwin) ? Tk_Width(tkwin) : Tk_ReqWidth(tkwin);
    style->wrapWidth = std::max(kNarrowestWrap, paneWidth - 2 * padding - kPaneMargins);
    style_ = style;
    active_ = true;
}

TibetanHeaderImages::~TibetanHeaderImages() {
    if (later_.empty()) return;
    WidgetQueue &queue = state_->queues[widget_];
    for (auto &entry : later_) {
        queue.order.push_back(entry.first);
        queue.pending[entry.first] = Pending{std::move(entry.second), style_};
    }
    scheduleIdle(*state_);
}

bool TibetanHeaderImages::insertImage(const std::string &image, const std::string &embedded) {
    const bool ok = evalWords(interp_, {widget_, "image", "create", "end", "-image", image, "-align",
                                        "center", "-padx", padding_, "-name", embedded}) == TCL_OK;
    Tcl_ResetResult(interp_);
    return ok;
}

/*
 * afterHeader --
 *	Inserts the header's image at the end of the widget: the cached one, one drawn now
 *	while the pane is not yet full, or else the blank, to be replaced in idle time.
 *	Embedded images get names of one length (Tk's text widget compares a new name with
 *	every existing one as a prefix, and names that are prefixes of others cost more).
 */
void TibetanHeaderImages::afterHeader(const char *wylie, size_t length) {
    if (!active_) return;
    std::string tibetan;
    if (!headerInTibetan(wylie, length, &tibetan) || tibetan.empty()) return;
    std::string image = cachedTibetanImage(interp_, tibetan, *style_);
    bool drawLater = false;
    if (image.empty()) {
        if (drawBudget_ > 0) {
            if (!tibetanImage(interp_, tibetan, *style_, &image)) {
                Tcl_ResetResult(interp_);
                return;
            }
            --drawBudget_;
        } else {
            image = blank_;
            drawLater = true;
        }
    }
    char embedded[32];
    std::snprintf(embedded, sizeof embedded, "pellixTibetan@%010lu", ++state_->serial);
    if (insertImage(image, embedded) && drawLater) later_.emplace_back(embedded, std::move(tibetan));
}

}  // namespace tibetan

/*
 * TibetanSubcommand --
 *	zolfen tibetan ?on|off? ?-font FAMILY? ?-size PIXELS? ?-color COLOR?
 * Results:
 *	TCL_OK with the settings as a list; TCL_ERROR for a bad word, size or colour (the
 *	settings are then unchanged).
 * Side effects:
 *	Sets what the next displays show.
 */
int TibetanSubcommand(Tcl_Interp *interp, int argc, const char *argv[]) {
    tibetan::HeaderImageState &state = tibetan::stateOf(interp);
    bool on = state.on;
    std::string family = state.family;
    int size = state.size;
    std::string colour = state.colour;
    int i = 2;
    if (i < argc && (std::strcmp(argv[i], "on") == 0 || std::strcmp(argv[i], "off") == 0)) {
        on = argv[i][1] == 'n';
        ++i;
    }
    for (; i < argc; i += 2) {
        const bool known = std::strcmp(argv[i], "-font") == 0 || std::strcmp(argv[i], "-size") == 0 ||
                           std::strcmp(argv[i], "-color") == 0;
        if (!known) {
            return failWith(interp, std::string("bad option \"") + argv[i] +
                                             "\": must be on, off, -font, -size or -color");
        }
        if (i + 1 >= argc) return failWith(interp, "tibetan: bad argc");
        if (argv[i][1] == 'f') {
            family = argv[i + 1];
        } else if (argv[i][1] == 's') {
            if (!tibetan::parseImageSize(argv[i + 1], &size)) {
                return failWith(interp, tibetan::badImageSize(argv[i + 1]));
            }
        } else {
            // Checked now where Tk can tell; without Tk no image is ever drawn.
            tibetan::ImageStyle check;
            if (tibetan::tibetanTkAvailable(interp) && !tibetan::setImageColour(interp, argv[i + 1], &check)) {
                return TCL_ERROR;
            }
            colour = argv[i + 1];
        }
    }
    state.on = on;
    state.family = family;
    state.size = size;
    state.colour = colour;
    Tcl_ResetResult(interp);
    Tcl_Obj *result = Tcl_NewListObj(0, nullptr);
    for (const std::string &word : {std::string(on ? "on" : "off"), std::string("-font"), family,
                                    std::string("-size"), std::to_string(size), std::string("-color"),
                                    colour}) {
        Tcl_ListObjAppendElement(nullptr, result, Tcl_NewStringObj(word.data(), static_cast<int>(word.size())));
    }
    Tcl_SetObjResult(interp, result);
    return TCL_OK;
}

int TibetanFamiliesSubcommand(Tcl_Interp *interp, int, const char *[]) {
    Tcl_Obj *result = Tcl_NewListObj(0, nullptr);
    for (const std::string &family : tibetan::tibetanFamilies()) {
        Tcl_ListObjAppendElement(nullptr, result, Tcl_NewStringObj(family.data(), static_cast<int>(family.size())));
    }
    Tcl_SetObjResult(interp, result);
    return TCL_OK;
}

int TibetanPendingSubcommand(Tcl_Interp *interp, int argc, const char *argv[]) {
    if (argc < 3) return failWith(interp, "tibetanpending: bad argc");
    const tibetan::HeaderImageState &state = tibetan::stateOf(interp);
    auto found = state.queues.find(argv[2]);
    const size_t count = found == state.queues.end() ? 0 : found->second.pending.size();
    Tcl_SetObjResult(interp, Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(count)));
    return TCL_OK;
}
