/*
 * Registers the engine's own component types with the reflection system, each under the name given
 * beside it. The types in rl::ui go by their bare names, so ui::Button is registered as "Button".
 */
#include "rl/EngineClasses.h"

#include "rl/Reflection.h"
#include "rl/anim/ActivationAnimation.h"
#include "rl/anim/Animator.h"
#include "rl/audio/AudioSource.h"
#include "rl/render/Bloom.h"
#include "rl/render/Camera.h"
#include "rl/render/Light.h"
#include "rl/render/LineRenderer.h"
#include "rl/render/Visual.h"
#include "rl/ui/BackKey.h"
#include "rl/ui/Button.h"
#include "rl/ui/Canvas.h"
#include "rl/ui/CanvasScaler.h"
#include "rl/ui/Image.h"
#include "rl/ui/PointerTrigger.h"
#include "rl/ui/RectTransform.h"
#include "rl/ui/Slider.h"
#include "rl/ui/Text.h"
#include "rl/util/Timer.h"

namespace rl {

// A new engine component needs its header included above and a line of its own here, or this call
// leaves it out. The name is separate text, so renaming the C++ class doesn't change the name it
// is registered under.
void registerEngineClasses() {
    registerClass<ui::Button>("Button");
    registerClass<ui::Image>("Image");
    registerClass<ui::Text>("Text");
    registerClass<ui::Slider>("Slider");
    registerClass<ui::Canvas>("Canvas");
    registerClass<ui::PointerTrigger>("PointerTrigger");
    registerClass<ui::RectTransform>("RectTransform");
    registerClass<ui::CanvasScaler>("CanvasScaler");
    registerClass<ui::BackKey>("BackKey");
    registerClass<AudioSource>("AudioSource");
    registerClass<Animator>("Animator");
    registerClass<ActivationAnimation>("ActivationAnimation");
    registerClass<Camera>("Camera");
    registerClass<Bloom>("Bloom");
    registerClass<Light>("Light");
    registerClass<LineRenderer>("LineRenderer");
    registerClass<Visual>("Visual");
    registerClass<Timer>("Timer");
    registerClass<LogMessage>("LogMessage");
}

} // namespace rl
