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

int TibetanImageSubcommand(Tcl_Interp *interp, int argc, const char *argv[]);
int TibetanMetricsSubcommand(Tcl_Interp *interp, int argc, const char *argv[]);
int TibetanFontSubcommand(Tcl_Interp *interp, int argc, const char *argv[]);
int TibetanCacheSubcommand(Tcl_Interp *interp, int argc, const char *argv[]);
