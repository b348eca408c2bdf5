/*
 * Registers the image's fields with reflection, including the fill amount, which is kept in a
 * member of another name, and the names and numbers of the fill methods.
 */
#include "rl/ui/Image.h"

#include "rl/Reflection.h"

namespace rl::ui {

void Image::describe(ClassBuilder<Image>& c) {
    c.field("sprite", &Image::sprite)
        .field("color", &Image::color)
        .field("raycastTarget", &Image::raycastTarget)
        .enumField("fillMethod", &Image::fillMethod, {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}})
        .field("preserveAspect", &Image::preserveAspect)
        .field("icon", &Image::icon)
        .field("fillAmount", &Image::fillAmount_);
}

} // namespace rl::ui
