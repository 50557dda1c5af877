// Tibetan script as Tk photo images, with a cache per interpreter.
#include "engine/tcl/tibetan_image_command.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <tk.h>

#include "engine/tcl/tcl_words.h"
#include "engine/tibetan/tibetan_renderer.h"

namespace {

constexpr int kMinSize = 4;
constexpr int kMaxSize = 400;
constexpr size_t kDefaultLimit = 4096;
// Images looked at per eviction pass, so that a cache full of shown images costs little.
constexpr int kEvictionScan = 32;

struct CachedImage {
    std::string name;
    int width = 0;
    int height = 0;
    int ascent = 0;
    std::list<std::string>::iterator recent;  // position in ImageCache::recent
};

/*
 * ImageCache --
 *	The images made for one interpreter. Invariant: every key of `images` is in `recent`
 *	exactly once, most recently requested first, and `byName` maps each image's name to
 *	its key.
 */
struct ImageCache {
    tibetan::TibetanRenderer renderer;
    std::map<std::string, tibetan::FontFile> fonts;  // family -> file, looked up once
    std::unordered_map<std::string, CachedImage> images;
    std::unordered_map<std::string, std::string> byName;
    std::list<std::string> recent;
    size_t limit = kDefaultLimit;
    unsigned long serial = 0;
    bool errorHandler = false;  // keepImageErrorsHarmless has run
};

const char *const kAssocKey = "pellixTibetanImages";

void deleteCache(ClientData data, Tcl_Interp *) { delete static_cast<ImageCache *>(data); }

ImageCache &cacheOf(Tcl_Interp *interp) {
    void *data = Tcl_GetAssocData(interp, kAssocKey, nullptr);
    if (data == nullptr) {
        data = new ImageCache();
        Tcl_SetAssocData(interp, kAssocKey, deleteCache, data);
    }
    return *static_cast<ImageCache *>(data);
}

// failWith() for the functions that answer true or false.
bool failed(Tcl_Interp *interp, const std::string &message) {
    failWith(interp, message);
    return false;
}

const tibetan::FontFile &fontFor(ImageCache &cache, const std::string &family) {
    auto it = cache.fonts.find(family);
    if (it == cache.fonts.end()) {
        it = cache.fonts.emplace(family, tibetan::findTibetanFont(family)).first;
    }
    return it->second;
}

/*
 * tkAvailable --
 *	Whether Tk is present in interp and its functions can be called. In the extension
 *	built with stubs, Tk's stub table is only set up when Tk was loaded before the
 *	extension; a Tk loaded later is set up here. Without Tk no Tk function may be
 *	called at all (the stub table is null).
 * Results:
 *	True when Tk can be used; the interpreter result is left empty.
 */
bool tkAvailable(Tcl_Interp *interp) {
    bool present = Tcl_PkgPresent(interp, "Tk", "8.6", 0) != nullptr;
#ifdef USE_TK_STUBS
    if (present && tkStubsPtr == nullptr) present = Tk_InitStubs(interp, "8.6", 0) != nullptr;
#endif
    if (present) present = Tk_MainWindow(interp) != nullptr;
    Tcl_ResetResult(interp);
    return present;
}

bool imageExists(Tcl_Interp *interp, const std::string &name) {
    return Tk_FindPhoto(interp, name.c_str()) != nullptr;
}

bool imageInUse(Tcl_Interp *interp, const std::string &name) {
    int inUse = 1;
    if (evalWords(interp, {"image", "inuse", name}) == TCL_OK) {
        Tcl_GetBooleanFromObj(nullptr, Tcl_GetObjResult(interp), &inUse);
    }
    Tcl_ResetResult(interp);
    return inUse != 0;
}

void forget(ImageCache &cache, const std::string &key) {
    auto it = cache.images.find(key);
    if (it == cache.images.end()) return;
    cache.byName.erase(it->second.name);
    cache.recent.erase(it->second.recent);
    cache.images.erase(it);
}

/*
 * evict --
 *	Deletes least recently requested images that no widget shows until the cache is
 *	within its limit, looking at a bounded number of images per call.
 */
void evict(Tcl_Interp *interp, ImageCache &cache) {
    int scanned = 0;
    auto it = cache.recent.end();
    while (cache.images.size() > cache.limit && it != cache.recent.begin() &&
           scanned < kEvictionScan) {
        --it;
        ++scanned;
        const std::string &key = *it;
        const std::string name = cache.images[key].name;
        bool exists = imageExists(interp, name);
        if (exists && imageInUse(interp, name)) continue;
        auto older = it;
        ++older;
        std::string doomed = key;
        if (exists) Tk_DeleteImage(interp, name.c_str());
        forget(cache, doomed);
        it = older;
    }
}

// The cache key of a text drawn in a style.
std::string cacheKey(const std::string &text, const tibetan::ImageStyle &style) {
    return text + '\0' + style.family + '\0' + std::to_string(style.size) + '\0' +
           std::to_string(style.wrapWidth) + '\0' + style.rgb;
}

}  // namespace

namespace tibetan {

namespace {

bool gImageErrorReported = false;

/*
 * harmlessImageError --
 *	Tk's handler of X errors: an image the X server cannot make (a pixmap too large for
 *	it, BadAlloc) and the errors of the requests that use the pixmap that was not made
 *	(BadPixmap, BadDrawable) would end the program in Xlib's default handler. They are
 *	reported once and ignored; the image stays blank. Any other error goes on to the
 *	other handlers.
 */
int harmlessImageError(ClientData, XErrorEvent *event) {
    if (event->error_code != BadAlloc && event->error_code != BadPixmap &&
        event->error_code != BadDrawable) {
        return 1;
    }
    if (!gImageErrorReported) {
        gImageErrorReported = true;
        std::fprintf(stderr,
                     "pellix: the X server could not draw an image (X error %d, request %d); "
                     "it stays blank\n",
                     static_cast<int>(event->error_code), static_cast<int>(event->request_code));
    }
    return 0;
}

}  // namespace

void keepImageErrorsHarmless(Tcl_Interp *interp) {
    ImageCache &cache = cacheOf(interp);
    if (cache.errorHandler) return;
    Tk_Window main = Tk_MainWindow(interp);
    if (main == nullptr) return;
    Tk_CreateErrorHandler(Tk_Display(main), -1, -1, -1, harmlessImageError, nullptr);
    cache.errorHandler = true;
}

bool setImageColour(Tcl_Interp *interp, const char *name, ImageStyle *style) {
    Tk_Window main = Tk_MainWindow(interp);
    if (main == nullptr) return false;
    XColor *colour = Tk_GetColor(interp, main, Tk_GetUid(name));
    if (colour == nullptr) return false;
    style->channels[0] = static_cast<uint8_t>(colour->red >> 8);
    style->channels[1] = static_cast<uint8_t>(colour->green >> 8);
    style->channels[2] = static_cast<uint8_t>(colour->blue >> 8);
    Tk_FreeColor(colour);
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", style->channels[0], style->channels[1],
                  style->channels[2]);
    style->rgb = buffer;
    return true;
}

namespace {

// The cached image under key, or the empty string; forgets one a script deleted.
std::string cachedUnder(Tcl_Interp *interp, ImageCache &cache, const std::string &key, int maxWidth) {
    auto hit = cache.images.find(key);
    if (hit == cache.images.end()) return std::string();
    if (!imageExists(interp, hit->second.name)) {
        forget(cache, hit->first);  // deleted by a script: to be drawn again
        return std::string();
    }
    if (maxWidth > 0 && hit->second.width > maxWidth) return std::string();
    cache.recent.splice(cache.recent.begin(), cache.recent, hit->second.recent);
    return hit->second.name;
}

}  // namespace

/*
 * cachedTibetanImage --
 *	An image that fits on one line is kept under the key without a wrap width, whatever
 *	width it was asked with, so that every pane and the images asked for without a
 *	width share it; only wrapped images are kept under their width.
 */
std::string cachedTibetanImage(Tcl_Interp *interp, const std::string &text, const ImageStyle &style) {
    ImageCache &cache = cacheOf(interp);
    ImageStyle oneLine = style;
    oneLine.wrapWidth = 0;
    std::string name = cachedUnder(interp, cache, cacheKey(text, oneLine), style.wrapWidth);
    if (name.empty() && style.wrapWidth > 0) name = cachedUnder(interp, cache, cacheKey(text, style), 0);
    return name;
}

/*
 * tibetanImage --
 *	The cached image of text in style, or a new one drawn now: shaped and rasterised,
 *	coloured with the coverage as alpha on a transparent background, and put into a new
 *	photo image. Needs Tk (tkAvailable).
 * Results:
 *	True with *name set; false with the error in the interpreter ("no Tibetan font", a
 *	font that cannot be opened, a photo that cannot be made).
 * Side effects:
 *	May create a photo image and delete unused older ones (the cache limit).
 */
bool tibetanImage(Tcl_Interp *interp, const std::string &text, const ImageStyle &style,
                  std::string *name) {
    *name = cachedTibetanImage(interp, text, style);
    if (!name->empty()) return true;

    keepImageErrorsHarmless(interp);
    ImageCache &cache = cacheOf(interp);
    tibetan::FontFile font = fontFor(cache, style.family);
    if (font.path.empty() && !style.family.empty()) font = fontFor(cache, "");
    if (font.path.empty()) return failed(interp, "no Tibetan font");
    tibetan::RenderedText drawn;
    std::string error;
    if (!cache.renderer.render(font, style.size, text, &drawn, &error, style.wrapWidth)) {
        return failed(interp, error);
    }

    std::vector<unsigned char> pixels(drawn.coverage.size() * 4);
    for (size_t i = 0; i < drawn.coverage.size(); ++i) {
        pixels[i * 4 + 0] = style.channels[0];
        pixels[i * 4 + 1] = style.channels[1];
        pixels[i * 4 + 2] = style.channels[2];
        pixels[i * 4 + 3] = drawn.coverage[i];
    }
    std::string made;
    do {
        made = "pellixTibetan" + std::to_string(++cache.serial);
    } while (imageExists(interp, made) || Tcl_FindCommand(interp, made.c_str(), nullptr, 0) != nullptr);
    if (evalWords(interp, {"image", "create", "photo", made, "-width", std::to_string(drawn.width),
                           "-height", std::to_string(drawn.height)}) != TCL_OK) {
        return false;
    }
    Tk_PhotoHandle photo = Tk_FindPhoto(interp, made.c_str());
    if (photo == nullptr) return failed(interp, "cannot create image");
    Tk_PhotoImageBlock block;
    block.pixelPtr = pixels.data();
    block.width = drawn.width;
    block.height = drawn.height;
    block.pitch = drawn.width * 4;
    block.pixelSize = 4;
    block.offset[0] = 0;
    block.offset[1] = 1;
    block.offset[2] = 2;
    block.offset[3] = 3;
    if (Tk_PhotoPutBlock(interp, photo, &block, 0, 0, drawn.width, drawn.height,
                         TK_PHOTO_COMPOSITE_SET) != TCL_OK) {
        Tk_DeleteImage(interp, made.c_str());
        return false;
    }

    ImageStyle keptAs = style;
    if (drawn.lines == 1) keptAs.wrapWidth = 0;
    // One image a key: a line too wide for this width that stood alone anyway.
    if (cache.images.count(cacheKey(text, keptAs)) != 0) keptAs.wrapWidth = style.wrapWidth;
    const std::string key = cacheKey(text, keptAs);
    cache.recent.push_front(key);
    CachedImage &entry = cache.images[key];
    entry.name = made;
    entry.width = drawn.width;
    entry.height = drawn.height;
    entry.ascent = drawn.ascent;
    entry.recent = cache.recent.begin();
    cache.byName[made] = key;
    evict(interp, cache);
    Tcl_ResetResult(interp);
    *name = made;
    return true;
}

bool tibetanTkAvailable(Tcl_Interp *interp) { return tkAvailable(interp); }

bool parseImageSize(const char *text, int *size) {
    char *end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < kMinSize || value > kMaxSize) return false;
    *size = static_cast<int>(value);
    return true;
}

std::string badImageSize(const char *text) {
    return std::string("bad size \"") + text + "\": must be " + std::to_string(kMinSize) + " to " +
           std::to_string(kMaxSize) + " pixels";
}

}  // namespace tibetan

/*
 * TibetanImageSubcommand --
 *	zolfen tibetanimage TEXT ?-font FAMILY? ?-size PIXELS? ?-width PIXELS? ?-color COLOR?
 * Results:
 *	TCL_OK with the image name; TCL_ERROR with a message for bad options, without Tk,
 *	or without any Tibetan font.
 * Side effects:
 *	May create a photo image and delete unused older ones (the cache limit).
 */
int TibetanImageSubcommand(Tcl_Interp *interp, int argc, const char *argv[]) {
    if (argc < 3 || (argc - 3) % 2 != 0) {
        return failWith(interp, "tibetanimage: bad argc");
    }
    tibetan::ImageStyle style;
    const char *colourName = "black";
    for (int i = 3; i < argc; i += 2) {
        if (std::strcmp(argv[i], "-font") == 0) {
            style.family = argv[i + 1];
        } else if (std::strcmp(argv[i], "-size") == 0) {
            if (!tibetan::parseImageSize(argv[i + 1], &style.size)) {
                return failWith(interp, tibetan::badImageSize(argv[i + 1]));
            }
        } else if (std::strcmp(argv[i], "-width") == 0) {
            char *end = nullptr;
            const long width = std::strtol(argv[i + 1], &end, 10);
            if (end == argv[i + 1] || *end != '\0' || width < 0 || width > tibetan::kMaxImageSide) {
                return failWith(interp, std::string("bad width \"") + argv[i + 1] + "\": must be 0 to " +
                                        std::to_string(tibetan::kMaxImageSide) + " pixels");
            }
            style.wrapWidth = static_cast<int>(width);
        } else if (std::strcmp(argv[i], "-color") == 0) {
            colourName = argv[i + 1];
        } else {
            return failWith(interp, std::string("bad option \"") + argv[i] +
                                    "\": must be -font, -size, -width or -color");
        }
    }
    if (!tkAvailable(interp)) return failWith(interp, "Tibetan images need Tk");
    if (!tibetan::setImageColour(interp, colourName, &style)) return TCL_ERROR;
    Tcl_ResetResult(interp);
    std::string name;
    if (!tibetan::tibetanImage(interp, argv[2], style, &name)) return TCL_ERROR;
    Tcl_AppendResult(interp, name.c_str(), static_cast<char *>(nullptr));
    return TCL_OK;
}

int TibetanMetricsSubcommand(Tcl_Interp *interp, int argc, const char *argv[]) {
    if (argc < 3) return failWith(interp, "tibetanmetrics: bad argc");
    ImageCache &cache = cacheOf(interp);
    auto name = cache.byName.find(argv[2]);
    if (name == cache.byName.end()) {
        return failWith(interp, std::string("no Tibetan image \"") + argv[2] + "\"");
    }
    const CachedImage &image = cache.images[name->second];
    std::string result = "width " + std::to_string(image.width) + " height " +
                         std::to_string(image.height) + " ascent " + std::to_string(image.ascent);
    Tcl_AppendResult(interp, result.c_str(), static_cast<char *>(nullptr));
    return TCL_OK;
}

int TibetanLetterSubcommand(Tcl_Interp *interp, int argc, const char *argv[]) {
    ImageCache &cache = cacheOf(interp);
    tibetan::FontFile font = fontFor(cache, argc >= 3 ? argv[2] : "");
    if (font.path.empty()) font = fontFor(cache, "");
    if (font.path.empty()) return failWith(interp, "no Tibetan font");
    double fraction = 0.0;
    std::string error;
    if (!cache.renderer.letterHeight(font, &fraction, &error)) return failWith(interp, error);
    Tcl_SetObjResult(interp, Tcl_NewDoubleObj(fraction));
    return TCL_OK;
}

int TibetanFontSubcommand(Tcl_Interp *interp, int argc, const char *argv[]) {
    const tibetan::FontFile &font = fontFor(cacheOf(interp), argc >= 3 ? argv[2] : "");
    Tcl_AppendResult(interp, font.path.c_str(), static_cast<char *>(nullptr));
    return TCL_OK;
}

int TibetanCacheSubcommand(Tcl_Interp *interp, int argc, const char *argv[]) {
    ImageCache &cache = cacheOf(interp);
    if (argc >= 3) {
        char *end = nullptr;
        long limit = std::strtol(argv[2], &end, 10);
        if (end == argv[2] || *end != '\0' || limit < 0) {
            return failWith(interp, std::string("bad limit \"") + argv[2] + "\"");
        }
        cache.limit = static_cast<size_t>(limit);
        if (tkAvailable(interp)) evict(interp, cache);
    }
    Tcl_AppendResult(interp, std::to_string(cache.images.size()).c_str(), static_cast<char *>(nullptr));
    return TCL_OK;
}
