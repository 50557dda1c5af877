// Tibetan script beside each entry header in the results pane.
//
// `zolfen display` shows, when Tibetan script is on, the header of every hit converted from
// Wylie to Tibetan and drawn as a photo image (tibetan_image_command), right after the
// header's text. Images already drawn (the cache) are put in at once; of those not drawn
// yet, as many as can fill the pane are drawn at once and the others stand in as a blank
// image of the same height, drawn in idle time afterwards, those in sight first. The
// display itself thus costs little more than without images, and what the user sees is
// complete when the display returns.
//
//   zolfen tibetan ?on|off? ?-font FAMILY? ?-size PIXELS? ?-color COLOR?
//	Switches Tibetan script in the display on or off and sets the font family (empty:
//	the default Tibetan font), the size in pixels and the colour of the images. Options
//	not given keep their values. Returns the settings as a list:
//	on|off -font FAMILY -size PIXELS -color COLOR. Off at first.
//   zolfen tibetanfamilies
//	The installed font families that cover Tibetan, the default one first.
//   zolfen tibetanpending WIDGET
//	The number of header images of WIDGET still to be drawn in idle time.
#pragma once

#include <tcl.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/tcl/tibetan_image_command.h"

namespace tibetan {

struct HeaderImageState;

/*
 * TibetanHeaderImages --
 *	The Tibetan images of one display call into one text widget. Made before the hits
 *	are inserted; afterHeader is called once per hit, right after its header. Invariant:
 *	when inactive (Tibetan script off, no Tk, WIDGET no text widget, no Tibetan font)
 *	afterHeader does nothing at all, so the display is exactly as without the feature.
 *	The destructor hands the images still to draw to the idle drawing.
 */
class TibetanHeaderImages {
public:
    TibetanHeaderImages(Tcl_Interp *interp, const char *widget);
    ~TibetanHeaderImages();
    TibetanHeaderImages(const TibetanHeaderImages &) = delete;
    TibetanHeaderImages &operator=(const TibetanHeaderImages &) = delete;

    bool active() const { return active_; }
    // Appends the image of the header wylie[0, length) to the widget; nothing for a header
    // that is no Extended Wylie.
    void afterHeader(const char *wylie, size_t length);

private:
    bool insertImage(const std::string &image, const std::string &embedded);

    Tcl_Interp *interp_;
    HeaderImageState *state_ = nullptr;
    std::string widget_;
    bool active_ = false;
    std::shared_ptr<const ImageStyle> style_;
    std::string blank_;     // stands in for an image drawn later
    int drawBudget_ = 0;    // images that may still be drawn during the display
    std::string padding_;   // -padx of the images: the gap after the Wylie
    // Images to draw later, in the order of the widget: embedded image name, Tibetan text.
    std::vector<std::pair<std::string, std::string>> later_;
};

}  // namespace tibetan

int TibetanSubcommand(Tcl_Interp *interp, int argc, const char *argv[]);
int TibetanFamiliesSubcommand(Tcl_Interp *interp, int argc, const char *argv[]);
int TibetanPendingSubcommand(Tcl_Interp *interp, int argc, const char *argv[]);
