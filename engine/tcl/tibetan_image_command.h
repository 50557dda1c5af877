// The `zolfen` subcommands that draw Tibetan script into Tk photo images:
//
//   zolfen tibetanimage TEXT ?-font FAMILY? ?-size PIXELS? ?-color COLOR?
//	The shaped Tibetan TEXT (Unicode, not Wylie) as a photo image with a transparent
//	background; returns the image's name. Each distinct (text, font, size, colour) is
//	drawn once and the same image returned after that. A FAMILY that is not installed
//	gives the default Tibetan font; no Tibetan font at all is the error "no Tibetan font".
//	Defaults: the default Tibetan font, 20 pixels, black.
//   zolfen tibetanmetrics IMAGE
//	"width W height H ascent A" of an image made by tibetanimage; A is the baseline's
//	distance from the top. All images of one font and size have the same height and
//	ascent, so they line up beside each other.
//   zolfen tibetanfont ?FAMILY?
//	The font file that FAMILY (or, without it, the default Tibetan font) comes from, or
//	the empty string when there is none.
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
// is not installed falls back to it), the size in pixels and the colour.
struct ImageStyle {
    std::string family;
    int size = 20;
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
int TibetanCacheSubcommand(Tcl_Interp *interp, int argc, const char *argv[]);
