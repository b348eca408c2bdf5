#include "rl/ui/Image.h"

#include "rl/Reflection.h"

namespace rl::ui {

void Image::describe(ClassBuilder<Image>& c) {
    c.field("sprite", &Image::sprite).field("color", &Image::color).field("fillAmount", &Image::fillAmount_);
}

} // namespace rl::ui
