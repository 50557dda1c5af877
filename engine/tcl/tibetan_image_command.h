// The `zolfen` subcommands that draw Tibetan script into Tk photo images:
//
//   zolfen tibetanimage TEXT ?-font FAMILY? ?-size PIXELS? ?-width PIXELS? ?-color COLOR?
//	The shaped Tibetan TEXT (Unicode, not Wylie) as a photo image with a transparent
//	background; returns the image's name. Each distinct (text, font, size, width, colour)
//	is drawn once and the same image returned after that. A text wider than -width (and
//	any text wider than 32 000 pixels, which X cannot show) is wrapped after a tsheg,
//	shad or blank, its lines one below the other; a text too long to draw even so is the
//	error "text too long to draw". A FAMILY that is not installed gives the default
//	Tibetan font; no Tibetan font at all is the error "no Tibetan font". Defaults: the
//	default Tibetan font, 20 pixels, no width (32 000), black.
//	The first image also sets up a handler of X errors about images: a pixmap the X server
//	cannot make (BadAlloc) is reported once on standard error and never ends the program.
//   zolfen tibetanmetrics IMAGE
//	"width W height H ascent A" of an image made by tibetanimage; A is the baseline's
//	distance from the top. All images of one font and size have the same height and
//	ascent, so they line up beside each other.
//   zolfen tibetanfont ?FAMILY?
//	The font file that FAMILY (or, without it, the default Tibetan font) comes from, or
//	the empty string when there is none.
//   zolfen tibetanletter ?FAMILY?
//	The height of the letter ka in FAMILY (or the default Tibetan font) as a fraction
//	of the font's size: Tibetan fonts draw their letters at very different sizes for one
//	font size, and the program sizes Tibetan by the height of its letters.
//   zolfen tibetancache ?LIMIT?
//	Sets the number of images kept (default 4096) when given; returns the number kept
//	now. Beyond the limit the least recently requested images that no widget shows are
//	deleted.
#pragma once

#include <tcl.h>

#include <cstdint>
#include <string>

namespace tibetan {

// How an image is drawn: the font family (empty: the default Tibetan font; a family that
// is not installed falls back to it), the size in pixels, the width to wrap at and the
// colour.
struct ImageStyle {
    std::string family;
    int size = 20;
    int wrapWidth = 0;  // lines no wider than this many pixels (0: the widest image drawn)
    std::string rgb = "#000000";  // the colour as the cache knows it
    uint8_t channels[3] = {0, 0, 0};
};

// Whether Tk can be used in interp (see tkAvailable in the .cpp); no Tk function may be
// called before this answered true.
bool tibetanTkAvailable(Tcl_Interp *interp);
// Sets the style's colour from a Tk colour name; false with Tk's error in interp.
bool setImageColour(Tcl_Interp *interp, const char *name, ImageStyle *style);
// A size in pixels as the images take it (4 to 400), and the message for a bad one.
bool parseImageSize(const char *text, int *size);
std::string badImageSize(const char *text);

// Sets up, once per interpreter, the handler that keeps X errors about images (BadAlloc,
// BadPixmap, BadDrawable) from ending the program: the first is reported on standard
// error, all are then ignored. Needs Tk.
void keepImageErrorsHarmless(Tcl_Interp *interp);

// The image of text in style if one was drawn and still exists, else the empty string.
std::string cachedTibetanImage(Tcl_Interp *interp, const std::string &text, const ImageStyle &style);
// The image of text in style: the cached one, or drawn now. False with the error in interp
// ("no Tibetan font", ...). Needs Tk.
bool tibetanImage(Tcl_Interp *interp, const std::string &text, const ImageStyle &style,
                  std::string *name);

}  // namespace tibetan

int TibetanImageSubcommand(Tcl_Interp *interp, int argc, const char *argv[]);
int TibetanMetricsSubcommand(Tcl_Interp *interp, int argc, const char *argv[]);
int TibetanFontSubcommand(Tcl_Interp *interp, int argc, const char *argv[]);
int TibetanLetterSubcommand(Tcl_Interp *interp, int argc, const char *argv[]);
int TibetanCacheSubcommand(Tcl_Interp *interp, int argc, const char *argv[]);
