/*
 * Exposes the rectangle's layout values to reflection; the quoted names are what a lookup matches,
 * independently of the member names.
 */
#include "rl/ui/RectTransform.h"

#include "rl/Reflection.h"

namespace rl::ui {

void RectTransform::describe(ClassBuilder<RectTransform>& c) {
    c.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .field("anchoredPosition", &RectTransform::anchoredPosition);
}

} // namespace rl::ui
