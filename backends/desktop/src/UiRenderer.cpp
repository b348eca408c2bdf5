/*
 * Paints a world's on-screen interface with OpenGL. drawUi opens a painter frame, walks each
 * screen canvas, works out what animations do to an object, and hands it to drawObject, which
 * turns sprite names, icons, sliders and labels into painter calls. Those calls end as quads drawn
 * by one shader program, in call order, since the depth test is off. Icon and text bitmaps are
 * made on the CPU and kept as textures under string keys; the frame counter that begin() advances
 * tells end() which ones have gone unused long enough to delete.
 */
#include "backends/desktop/UiRenderer.h"

#include "Shaders.h"
#include "UiIcons.h"
#include "UiText.h"
#include "backends/desktop/Font.h"
#include "backends/desktop/UiPainter.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"
#include "rl/anim/ActivationAnimation.h"
#include "rl/anim/Animator.h"
#include "rl/ui/Button.h"
#include "rl/ui/Canvas.h"
#include "rl/ui/Focus.h"
#include "rl/ui/Image.h"
#include "rl/ui/Layout.h"
#include "rl/ui/Pointer.h"
#include "rl/ui/PointerTrigger.h"
#include "rl/ui/Slider.h"
#include "rl/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace backends {

namespace {

// Turns the unit quad's corner into a pixel position, rotates it about the rectangle's centre and
// maps the window to clip space: in an 800 by 600 window, pixel (400, 300) lands on (0, 0).
// Because local keeps the unrotated corner, gradients, fills and rounded corners turn along with
// the rectangle. With y up, a positive angle turns counter-clockwise.
const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec2 corner;
uniform vec4 rect;     // x, y, w, h in pixels from the bottom-left
uniform vec2 screen;
uniform float angle;   // radians, round the rectangle's centre
out vec2 local;        // 0..1 across the rectangle, y up
void main() {
    local = corner;
    vec2 c = rect.xy + rect.zw * 0.5;
    vec2 p = (corner - 0.5) * rect.zw;
    float s = sin(angle), k = cos(angle);
    p = vec2(p.x * k - p.y * s, p.x * s + p.y * k) + c;
    gl_Position = vec4(p / screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Mode 0 finds the signed distance d to the rounded outline, negative inside, and fades over one
// pixel around it. With half sizes 50 and 20 and radius 10, the middle of the right edge gives q =
// (10, -10), d = 0 and a coverage of 0.5. The border covers the band from d = -borderWidth to the
// edge. A radial fill starts at the top and runs clockwise, so 0.25 shows the upper right quarter.
// Modes 1 and 2 flip y because bitmap rows start at the top while local.y points up.
const char* const kFragment = R"(#version 330 core
in vec2 local;
uniform int mode;        // 0 a rounded rectangle, 1 a picture (RGBA), 2 a grey-level picture tinted
uniform vec4 rect;
uniform vec4 top;        // colours: top and bottom of the gradient, the border
uniform vec4 bottom;
uniform vec4 border;
uniform float radius;    // pixels
uniform float borderWidth;
uniform vec3 fill;       // method (0 none, 1 horizontal, 2 vertical, 3 radial), amount
uniform sampler2D tex;
out vec4 colour;
void main() {
    if (fill.x > 0.5) {
        bool shown = true;
        if (fill.x < 1.5) shown = local.x <= fill.y;
        else if (fill.x < 2.5) shown = local.y <= fill.y;
        else {
            vec2 d = local - 0.5;
            float a = atan(d.x, d.y) / 6.2831853;
            if (a < 0.0) a += 1.0;
            shown = a <= fill.y;
        }
        if (!shown) discard;
    }
    if (mode == 1) {
        colour = texture(tex, vec2(local.x, 1.0 - local.y)) * top;
        return;
    }
    if (mode == 2) {
        colour = vec4(top.rgb, top.a * texture(tex, vec2(local.x, 1.0 - local.y)).r);
        return;
    }
    vec2 hs = rect.zw * 0.5;
    vec2 p = (local - 0.5) * rect.zw;
    float r = min(radius, min(hs.x, hs.y));
    vec2 q = abs(p) - hs + r;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    float a = clamp(0.5 - d, 0.0, 1.0);
    vec4 body = mix(bottom, top, local.y);
    if (borderWidth > 0.0) body = mix(body, border, clamp(d + borderWidth + 0.5, 0.0, 1.0));
    colour = vec4(body.rgb, body.a * a);
}
)";

constexpr rl::Color rgb(int hex, float a = 1.0f) {
    return rl::Color::rgb(hex, a);
}
// Multiplies alpha along with the colour channels, so a tint's opacity fades whatever it is
// applied to, and white with alpha 1 leaves a colour unchanged.
rl::Color times(rl::Color a, rl::Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The look of a sprite, by its name: a rounded panel with a gradient and border, and the icon it
// carries of its own.
struct Look {
    // Values are independent of window size: drawObject multiplies radius by the shorter side and
    // borderWidth by the canvas scale. A radius of 0.5 on a 200 by 40 panel gives 20 pixels, which
    // makes fully round ends.
    rl::Color top, bottom, border;
    float radius = 0;      // a share of the shorter side
    float borderWidth = 0; // pixels at one unit a pixel
    std::string icon;      // drawn on it when the image names none
    rl::Color iconColor{1, 1, 1, 1};
    float iconShare = 0.62f;
    bool none = false; // nothing of the sprite itself is drawn (the icon alone)
};

// Compares the name with the exact sprites first, then with the "sign_" and "icon_" prefixes, and
// falls back to a plain white rectangle. Colours here are multiplied by the image's own colour
// later, so white parts take on that colour and the others are shaded by it.
Look lookOf(const std::string& sprite) {
    // A negative border means none and becomes a clear colour. The panel colours come out opaque,
    // so looks that need transparency pass 0 and then set top and bottom themselves.
    auto panel = [](int top, int bottom, float radius, int border = -1, float bw = 0) {
        Look l;
        l.top = rgb(top);
        l.bottom = rgb(bottom);
        l.border = border < 0 ? rgb(0, 0) : rgb(border);
        l.radius = radius;
        l.borderWidth = bw;
        return l;
    };
    if (sprite == "button")
        return panel(0x3d8bff, 0x1f5fd1, 0.28f, 0x9cc3ff, 2);
    if (sprite == "dialog")
        return panel(0xfbfcff, 0xe8edf7, 0.08f, 0x2f6fe0, 3);
    if (sprite == "hud_button" || sprite == "pedal_button") {
        Look l = panel(0, 0, 0.3f, 0xffffff, 2);
        l.top = rgb(0x1c2331, 0.86f);
        l.bottom = rgb(0x0e131c, 0.86f);
        l.border = rgb(0xffffff, 0.5f);
        return l;
    }
    if (sprite == "cover")
        return panel(0x141a26, 0x0b0f17, 0.0f);
    if (sprite == "backdrop") {
        Look l = panel(0, 0, 0.0f);
        l.top = l.bottom = rgb(0x0b0f17, 0.82f);
        return l;
    }
    // These share one dark translucent panel with round ends; the speedometer and gear lever then
    // lower the radius from 0.5 to 0.3 of the shorter side.
    if (sprite == "toast" || sprite == "cash_pill" || sprite == "speedometer" || sprite == "gear_lever") {
        Look l = panel(0, 0, 0.5f);
        l.top = rgb(0x1c2331, 0.78f);
        l.bottom = rgb(0x0e131c, 0.78f);
        if (sprite == "speedometer" || sprite == "gear_lever")
            l.radius = 0.3f;
        return l;
    }
    if (sprite == "loading_bar")
        return panel(0x5fe08a, 0x27b35a, 0.5f, 0xffffff, 2);
    if (sprite == "level_button")
        return panel(0x3d8bff, 0x1f5fd1, 0.2f, 0x9cc3ff, 2);
    if (sprite == "level_played")
        return panel(0xffc940, 0xe59a10, 0.2f, 0xfff0b0, 2);
    if (sprite == "level_open") {
        Look l = panel(0, 0, 0.2f, 0xffffff, 4);
        l.top = l.bottom = rgb(0xffffff, 0.12f);
        return l;
    }
    if (sprite == "level_lock") {
        Look l = panel(0, 0, 0.2f);
        l.top = rgb(0x26324a, 0.96f);
        l.bottom = rgb(0x161e2e, 0.96f);
        l.icon = "lock";
        l.iconShare = 0.46f;
        return l;
    }
    if (sprite == "control_selected")
        return panel(0xffa726, 0xf57c00, 0.2f, 0xffe0b2, 3);
    if (sprite == "control_unselected")
        return panel(0x8a97ad, 0x64718a, 0.2f, 0xc9d2e3, 2);
    if (sprite == "gas_pedal") {
        Look l = panel(0x9aa3b2, 0x5d6675, 0.18f, 0xe0e4ea, 2);
        l.icon = "gas";
        return l;
    }
    if (sprite == "brake_pedal") {
        Look l = panel(0x9aa3b2, 0x5d6675, 0.18f, 0xe0e4ea, 2);
        l.icon = "brake";
        return l;
    }
    // With none set, drawObject skips the panel and paints only the icon; a share of 1 lets it
    // fill the shorter side of the object.
    if (sprite == "steering_wheel") {
        Look l;
        l.none = true;
        l.icon = "steering_wheel";
        l.iconColor = rgb(0x1d2230, 0.92f);
        l.iconShare = 1.0f;
        return l;
    }
    if (sprite == "star_empty" || sprite == "star" || sprite == "star_full") {
        Look l;
        l.none = true;
        l.icon = sprite == "star_empty" ? "star_outline" : "star";
        l.iconColor = rgb(0xffc940);
        l.iconShare = 1.0f;
        return l;
    }
    if (sprite == "fade") {
        Look l = panel(0xffffff, 0xffffff, 0.0f);
        return l;
    }
    if (sprite.rfind("sign_", 0) == 0) {
        Look l = panel(0xffffff, 0xffffff, 0.5f, 0xd32f2f, 14);
        l.icon = "sign";
        l.iconColor = rgb(0x1d2230);
        return l;
    }
    // What follows the five characters of the prefix is the icon's name, so "icon_coin" draws
    // "coin" with no panel behind it.
    if (sprite.rfind("icon_", 0) == 0) {
        Look l;
        l.none = true;
        l.icon = sprite.substr(5);
        l.iconShare = 0.8f;
        return l;
    }
    // No sprite: the image's own colour, a plain rectangle.
    return panel(0xffffff, 0xffffff, 0.0f);
}

// lastUsed holds the painter's frame number at the latest draw or upload; evict() compares it with
// the current frame.
struct Texture {
    GLuint id = 0;
    int w = 0, h = 0;
    int lastUsed = 0;
};

} // namespace

// Owns the GL objects, the font and the texture cache. Its drawing methods set uniforms on
// whichever program is current and draw from the bound vertex array, so they work only between
// UiPainter::begin() and end().
struct UiPainter::Impl {
    gfx::Program program;
    GLuint vao = 0, vbo = 0;
    bool ready = false, failed = false;
    std::unique_ptr<Font> font;
    std::unordered_map<std::string, Texture> textures;
    int frame = 0;
    float sw = 1, sh = 1;

    // Runs its setup once, on the first begin(). A shader failure is remembered in failed, so
    // later frames return false at once instead of building and logging again. A missing font is
    // not fatal: it is logged, and text() then draws nothing while panels and icons still appear.
    bool init() {
        if (ready || failed) {
            return ready;
        }
        std::string error;
        if (!program.build(kVertex, kFragment, error)) {
            rl::logError("the UI can't be drawn: " + error);
            failed = true;
            return false;
        }
        font = Font::load(Font::defaultFile(true), error);
        if (!font) {
            rl::logError("the UI's font: " + error);
        }
        // Four corners in triangle strip order: bottom left, bottom right, top left, top right.
        // Every shape reuses this quad, and the vertex shader stretches it to the wanted
        // rectangle. Attribute 0 matches the location of corner in kVertex.
        const float quad[] = {0, 0, 1, 0, 0, 1, 1, 1};
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        ready = true;
        return true;
    }

    // The GL context that made these objects must still be current here. After a failed init()
    // both buffer names are 0 and are skipped.
    ~Impl() {
        for (auto& [k, t] : textures) {
            glDeleteTextures(1, &t.id);
        }
        if (vbo)
            glDeleteBuffers(1, &vbo);
        if (vao)
            glDeleteVertexArrays(1, &vao);
    }

    void setCommon(const rl::ui::Rect& r, float angle, int mode) {
        glUniform4f(program.uniform("rect"), r.x, r.y, r.w, r.h);
        glUniform2f(program.uniform("screen"), sw, sh);
        glUniform1f(program.uniform("angle"), angle);
        glUniform1i(program.uniform("mode"), mode);
    }
    void setFill(int method, float amount) {
        glUniform3f(program.uniform("fill"), static_cast<float>(method), amount, 0.0f);
    }

    // radius and bw are in pixels here, not shares; the shader caps the radius at half the shorter
    // side. A fillMethod of 0 draws the whole shape whatever fill says.
    void rounded(const rl::ui::Rect& r, rl::Color top, rl::Color bottom, float radius, rl::Color border = {},
                 float bw = 0, float angle = 0, int fillMethod = 0, float fill = 1) {
        setCommon(r, angle, 0);
        glUniform4f(program.uniform("top"), top.r, top.g, top.b, top.a);
        glUniform4f(program.uniform("bottom"), bottom.r, bottom.g, bottom.b, bottom.a);
        glUniform4f(program.uniform("border"), border.r, border.g, border.b, border.a);
        glUniform1f(program.uniform("radius"), radius);
        glUniform1f(program.uniform("borderWidth"), bw);
        setFill(fillMethod, fill);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    // The tint travels in the "top" uniform, which modes 1 and 2 multiply with the texture. The
    // fill is reset to none because uniforms keep their values between draws, and a partly filled
    // bar drawn before would otherwise cut this picture off as well.
    void textured(const Texture& t, const rl::ui::Rect& r, rl::Color tint, int mode, float angle = 0) {
        setCommon(r, angle, mode);
        glUniform4f(program.uniform("top"), tint.r, tint.g, tint.b, tint.a);
        setFill(0, 1);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glUniform1i(program.uniform("tex"), 0);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    // Creates the texture for a new key, or refills the one already stored under it. The returned
    // pointer survives later insertions, since an unordered_map doesn't move its elements, but it
    // dies when evict() erases the entry.
    Texture* upload(const std::string& key, int w, int h, const std::uint8_t* data, bool grey) {
        Texture& t = textures[key];
        if (!t.id) {
            glGenTextures(1, &t.id);
        }
        glBindTexture(GL_TEXTURE_2D, t.id);
        // Rows are tightly packed. GL's default alignment of 4 would expect padding after each row
        // of a grey picture 13 pixels wide and read it skewed.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, grey ? GL_R8 : GL_RGBA8, w, h, 0, grey ? GL_RED : GL_RGBA,
                     GL_UNSIGNED_BYTE, data);
        // The default minifying filter needs mipmaps, which are not made here, so without this
        // line the texture would be incomplete. Clamping keeps the opposite edge from bleeding in
        // at the borders.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        t.w = w;
        t.h = h;
        t.lastUsed = frame;
        return &t;
    }

    // The bitmap is made at the shorter side rounded up, within 8 to 512 pixels, and drawn as a
    // centred square of the exact side: a 30.2 by 44 box uses a 31 pixel bitmap on a 30.2 pixel
    // square. The colour stays out of the key because the shader applies it, so one texture serves
    // every tint of the same icon and size.
    void icon(const std::string& name, const rl::ui::Rect& r, rl::Color colour, float angle = 0) {
        const int size = std::clamp(static_cast<int>(std::ceil(std::min(r.w, r.h))), 8, 512);
        const std::string key = "icon:" + name + ":" + std::to_string(size);
        Texture* t = nullptr;
        if (auto it = textures.find(key); it != textures.end()) {
            t = &it->second;
            t->lastUsed = frame;
        } else {
            const ui::IconBitmap bm = ui::drawIcon(name, size);
            t = upload(key, bm.size, bm.size, bm.alpha.data(), true);
        }
        const float s = std::min(r.w, r.h);
        textured(*t, {r.x + (r.w - s) * 0.5f, r.y + (r.h - s) * 0.5f, s, s}, colour, 2, angle);
    }

    // a packs both alignments as vertical * 3 + horizontal, so 5 means the middle row,
    // right-aligned. Boxes under 2 pixels either way are skipped.
    void text(const std::string& content, const rl::ui::Rect& r, float px, rl::Color c, int a) {
        if (!font || content.empty() || r.w < 2 || r.h < 2) {
            return;
        }
        const int w = static_cast<int>(std::ceil(r.w)), h = static_cast<int>(std::ceil(r.h));
        // Everything that changes the bitmap has to be in the key. Unlike icons, text has its
        // colours baked in, because markup can mix several in one label; each new colour or
        // opacity therefore gets a texture of its own.
        const std::string key = "text:" + content + "|" + std::to_string(w) + "x" + std::to_string(h) + "|" +
                                std::to_string(px) + "|" + std::to_string(a) + "|" + std::to_string(c.r) +
                                "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
                                std::to_string(c.a);
        Texture* t = nullptr;
        if (auto it = textures.find(key); it != textures.end()) {
            t = &it->second;
            t->lastUsed = frame;
        } else {
            const auto runs = ui::parseMarkup(content, c, px);
            const ui::TextBlock block = ui::layoutText(*font, runs, w, h, a % 3, a / 3);
            t = upload(key, block.width, block.height, block.rgba.data(), false);
        }
        // Drawn at the rounded-up size rather than at r's, so that one texel covers one pixel and
        // the lettering isn't rescaled. The white tint leaves the baked colours as they are.
        textured(*t, {r.x, r.y, static_cast<float>(w), static_cast<float>(h)}, {1, 1, 1, 1}, 1);
    }

    // Drops textures that have gone more than 120 frames without use: one last drawn in frame 10
    // goes at the end of frame 131. The GL texture is deleted before its entry is erased, because
    // the entry holds the only copy of its id.
    void evict() {
        for (auto it = textures.begin(); it != textures.end();) {
            if (frame - it->second.lastUsed > 120) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }
};

namespace {

// An object counts as being under itself, because the walk up the parents starts at o.
bool isUnder(const rl::GameObject& o, const rl::GameObject& ancestor) {
    for (const rl::GameObject* q = &o; q; q = q->parent()) {
        if (q == &ancestor) {
            return true;
        }
    }
    return false;
}

// What the object's animations do to it on the screen: a banner that slides in only while its "show"
// parameter is on, a fade image's opacity, a level button's pulse.
struct Motion {
    bool hidden = false;
    float opacity = 1.0f;
    float scale = 1.0f;
    float fill = 1.0f; // a share of the images' own fill
};
// Looks only at components on the object itself; drawUi carries opacity on to descendants.
// Disabled components and clips without a positive length are ignored.
Motion motionOf(const rl::GameObject& o, double seconds) {
    Motion m;
    for (const rl::Animator* a : o.GetComponents<rl::Animator>()) {
        if (!a->isActiveAndEnabled()) {
            continue;
        }
        if (a->controller == "NotificationBanner" || a->hasParameter("show")) {
            m.hidden = m.hidden || !a->GetBool("show");
        } else if (a->controller == "LevelPulse") {
            // Swings the size between 0.95 and 1.05 of normal, about once every 1.26 seconds.
            m.scale *= 1.0f + 0.05f * static_cast<float>(std::sin(seconds * 5.0));
        }
    }
    for (const rl::ActivationAnimation* f : o.GetComponents<rl::ActivationAnimation>()) {
        if (!f->isActiveAndEnabled() || f->length <= 0) {
            continue;
        }
        // t is the share of the clip already played, and 0 before its first play. So an unplayed
        // "fade_out" leaves the object fully visible, while an unplayed "fade_in" keeps it
        // invisible. A "drain" of length 10 at time 4 leaves 0.6 of the fill.
        const float t = f->playCount() > 0 ? std::clamp(f->time() / f->length, 0.0f, 1.0f) : 0.0f;
        if (f->clip == "fade_out") {
            m.opacity *= 1.0f - t;
        } else if (f->clip == "fade_in") {
            m.opacity *= t;
        } else if (f->clip == "drain") {
            // A countdown bar: what is left of the time it shows.
            m.fill *= 1.0f - t;
        }
    }
    return m;
}

// Paints from back to front: images with their icons, then the slider, the label and the focus
// ring. p.rect is in pixels with y up, so adding to y moves a part higher; p.scale turns design
// units such as border widths into pixels.
void drawObject(UiPainter& painter, rl::GameObject& o, const rl::ui::Placement& p,
                const rl::GameObject* focused, float opacity, float fillShare) {
    const rl::ui::Rect& r = p.rect;
    const float s = p.scale;
    const float angle = o.transform().localEulerAngles().z * rl::kDeg2Rad;
    const rl::ui::Button* button = o.GetComponent<rl::ui::Button>();
    const bool pressed = button && button->IsInteractable() && rl::ui::isPressed(o);
    const bool greyed = button && !button->interactable;
    // A pressed control darkens; one that can't be pressed fades.
    rl::Color tint{1, 1, 1, opacity};
    if (pressed)
        tint = {0.72f, 0.72f, 0.78f, opacity};
    // Checked after the pressed tint so that it replaces it. The opacity is part of each tint,
    // which is how a fade reaches images, icons and text alike.
    if (greyed)
        tint = {0.62f, 0.62f, 0.66f, 0.75f * opacity};
    if (!button && o.GetComponent<rl::ui::PointerTrigger>() && rl::ui::isPressed(o))
        tint = {0.75f, 0.75f, 0.8f, opacity};
    // With several active texts on the object, the last one wins, and it alone is drawn.
    const rl::ui::Text* label = nullptr;
    for (rl::ui::Text* t : o.GetComponents<rl::ui::Text>()) {
        if (t->isActiveAndEnabled())
            label = t;
    }
    for (rl::ui::Image* img : o.GetComponents<rl::ui::Image>()) {
        if (!img->isActiveAndEnabled())
            continue;
        const Look look = lookOf(img->sprite);
        const rl::Color c = times(img->color, tint);
        const float fill = img->fillAmount() * fillShare;
        // The shader keeps 0 for "no fill", so the enum is shifted up by one. A full image also
        // uses 0, which skips the cut altogether.
        const int method = fill < 1.0f ? static_cast<int>(img->fillMethod) + 1 : 0;
        if (!look.none) {
            // A loading bar shows its track even when full; other images show one only while
            // partly filled, and a radial fill (method 3) gets none.
            if (img->sprite == "loading_bar" || (fill < 1.0f && method != 3)) {
                // A bar: its empty track under the fill.
                painter.rect(r, rgb(0x0e131c, 0.55f * c.a), rgb(0x0e131c, 0.55f * c.a),
                             look.radius * std::min(r.w, r.h), rgb(0xffffff, 0.6f * c.a), 2 * s);
            }
            painter.rect(r, times(look.top, c), times(look.bottom, c), look.radius * std::min(r.w, r.h),
                         times(look.border, c), look.borderWidth * s, angle, method, fill);
        }
        const std::string iconName = !img->icon.empty() ? img->icon : look.icon;
        if (!iconName.empty()) {
            rl::Color ic = times(look.iconColor, c);
            // On a panel, coins and stars are gold whatever the image's colour is. They still take
            // the tint, so they darken when pressed and fade with the rest.
            if (!look.none && (iconName == "coin" || iconName == "star")) {
                ic = times(rgb(0xffc940), tint);
            }
            if (look.none && img->color.r == 1 && img->color.g == 1 && img->color.b == 1)
                ic = times(look.iconColor, tint);
            else if (look.none)
                ic = times(look.iconColor, c);
            rl::ui::Rect box = r;
            const float share = look.iconShare;
            // Looks for a caption held by a direct child, since a button's text is often a
            // separate object rather than a component on the button itself.
            const bool childCaption =
                std::any_of(o.children().begin(), o.children().end(), [](const rl::GameObject* kid) {
                    const rl::ui::Text* t = kid->GetComponent<rl::ui::Text>();
                    return kid->activeSelf() && t && !t->text.empty();
                });
            // More than 1.6 times as wide as high counts as wide. On a 200 by 50 button with the
            // usual share of 0.62, the icon is 31 pixels square and starts 11 pixels from the left
            // and 9.5 from the bottom.
            if (((label && !label->text.empty()) || childCaption) && r.w > r.h * 1.6f) {
                // An icon beside the caption, at the left end.
                const float side = r.h * share;
                box = {r.x + r.h * 0.22f, r.y + (r.h - side) * 0.5f, side, side};
            } else if (label && !label->text.empty()) {
                // A tall button with its own caption: the icon above, the caption below.
                const float side = std::min(r.w * 0.6f, r.h * 0.5f);
                box = {r.x + (r.w - side) * 0.5f, r.y + r.h * 0.4f, side, side};
            } else if (o.children().size() == 1 && o.children()[0]->GetComponent<rl::ui::Text>() &&
                       r.w <= r.h * 1.6f) {
                // A round button with its caption below the icon.
                const float side = std::min(r.w, r.h) * 0.52f;
                box = {r.x + (r.w - side) * 0.5f, r.y + r.h * 0.34f, side, side};
            } else {
                const float side = std::min(r.w, r.h) * share;
                box = {r.x + (r.w - side) * 0.5f, r.y + (r.h - side) * 0.5f, side, side};
            }
            painter.icon(iconName, box, ic, angle);
        }
    }
    if (const rl::ui::Slider* slider = o.GetComponent<rl::ui::Slider>();
        slider && slider->isActiveAndEnabled()) {
        rl::ui::Rect track = r;
        // A label on the same object takes the upper half, so the track keeps to the lower one.
        if (label) {
            track = {r.x, r.y, r.w, r.h * 0.5f};
        }
        // The bar is inset by its own thickness at both ends. The knob is twice as thick as the
        // bar, so at 0 and at 1 it just touches the ends of the track. For a 200 by 40 track at
        // scale 1, th is 16, the bar is 168 long, and a value of 0.5 puts the knob's centre at
        // 100.
        const float th = std::min(track.h * 0.42f, 16.0f * s);
        const rl::ui::Rect bar{track.x + th, track.y + (track.h - th) * 0.5f, track.w - 2 * th, th};
        const float t = std::clamp(slider->normalizedValue(), 0.0f, 1.0f);
        painter.rect(bar, rgb(0x0e131c, 0.45f), rgb(0x0e131c, 0.45f), th * 0.5f);
        painter.rect({bar.x, bar.y, bar.w * t, bar.h}, rgb(0x5fe08a), rgb(0x27b35a), th * 0.5f);
        // A slider that can't be moved shows its value without a knob.
        if (slider->interactable) {
            const float k = th * 2.0f;
            painter.rect({bar.x + bar.w * t - k * 0.5f, bar.y + th * 0.5f - k * 0.5f, k, k}, rgb(0xffffff),
                         rgb(0xdfe6f2), k * 0.5f, rgb(0x2f6fe0), 2 * s);
        }
    }
    if (label) {
        rl::ui::Rect box = r;
        const rl::ui::Image* img = o.GetComponent<rl::ui::Image>();
        // Matches the wide icon placement above: on a 200 by 50 button the icon ends at 42, and
        // the caption runs from 45 for 145 pixels. If you change one, check the other.
        if (img && !img->icon.empty() && r.w > r.h * 1.6f) {
            // Leave room for the icon at the left.
            const float cut = r.h * 0.9f;
            box = {r.x + cut, r.y, r.w - cut - r.h * 0.2f, r.h};
        }
        // The slider rule comes after the icon rule and replaces its box. Otherwise, a caption on
        // a button that isn't wide moves to the bottom when the image or its sprite brings an
        // icon.
        if (o.GetComponent<rl::ui::Slider>()) {
            box = {r.x, r.y + r.h * 0.5f, r.w, r.h * 0.5f};
        } else if (img && r.w <= r.h * 1.6f && !(img->icon.empty() && lookOf(img->sprite).icon.empty())) {
            box = {r.x + 4 * s, r.y + 6 * s, r.w - 8 * s, r.h * 0.36f};
        }
        const rl::Color ink = times(label->color, tint);
        // The alignment value counts row by row through a three by three grid, so 4 is column 1,
        // row 1: centred both ways.
        const int ax = static_cast<int>(label->alignment) % 3, ay = static_cast<int>(label->alignment) / 3;
        const float px = static_cast<float>(std::max(1, label->fontSize)) * s;
        if (ink.r + ink.g + ink.b > 2.2f && px >= 18.0f) {
            // Light lettering gets a soft shadow, so it reads over the city as well as on a button.
            const float d = std::max(1.0f, px * 0.06f);
            painter.text(label->text, {box.x + d, box.y - d, box.w, box.h}, px, {0, 0, 0, 0.45f * ink.a}, ax,
                         ay);
        }
        painter.text(label->text, box, px, ink, ax, ay);
    }
    // The ring is a clear rectangle with only its border visible. It is grown by g on each side
    // with a border g wide, so it lies just outside the control.
    if (&o == focused) {
        const float g = 4 * std::max(1.0f, s);
        painter.rect({r.x - g, r.y - g, r.w + 2 * g, r.h + 2 * g}, rgb(0, 0), rgb(0, 0),
                     0.25f * std::min(r.w, r.h) + g, rgb(0xffd34d), g, angle);
    }
}

} // namespace

// Shaders, buffers and font wait for the first begin(), which needs a current GL context; a
// painter can be constructed earlier.
UiPainter::UiPainter() : impl_(std::make_unique<Impl>()) {}
// Defined here, after Impl, because destroying it needs the full type.
UiPainter::~UiPainter() = default;

// When this returns false nothing has been set up for drawing, and the caller must skip the frame,
// end() included. The size is raised to at least 1 because the vertex shader divides by it.
bool UiPainter::begin(int width, int height) {
    if (!impl_->init()) {
        return false;
    }
    impl_->sw = static_cast<float>(std::max(1, width));
    impl_->sh = static_cast<float>(std::max(1, height));
    ++impl_->frame;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha is blended with a source factor of one, so the target's alpha builds up as coverage:
    // half-transparent ink over an opaque pixel gives 0.5 + 0.5 = 1. Using the source alpha there
    // too would give 0.75 and leave the target partly clear.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, width, height);
    impl_->program.use();
    glBindVertexArray(impl_->vao);
    return true;
}

// Must follow the frame's last draw, as the eviction may delete textures. The depth test, culling
// and blend settings made by begin() stay in force for whatever draws next.
void UiPainter::end() {
    glBindVertexArray(0);
    impl_->evict();
}

void UiPainter::rect(const rl::ui::Rect& r, rl::Color top, rl::Color bottom, float radius, rl::Color border,
                     float borderWidth, float angle, int fillMethod, float fill) {
    impl_->rounded(r, top, bottom, radius, border, borderWidth, angle, fillMethod, fill);
}

void UiPainter::icon(const std::string& name, const rl::ui::Rect& r, rl::Color colour, float angle) {
    impl_->icon(name, r, colour, angle);
}

void UiPainter::text(const std::string& text, const rl::ui::Rect& r, float pixelSize, rl::Color colour,
                     int alignX, int alignY) {
    // Packs the two alignments into the single number Impl::text() expects. Clamping each to 0..2
    // first keeps an out-of-range column from spilling into the next row.
    impl_->text(text, r, pixelSize, colour, std::clamp(alignY, 0, 2) * 3 + std::clamp(alignX, 0, 2));
}

UiRenderer::UiRenderer() = default;
UiRenderer::~UiRenderer() = default;

void UiRenderer::drawUi(const rl::World& constWorld, int width, int height) {
    if (!painter_.begin(width, height)) {
        return;
    }
    // The layout reads the world; nothing here changes it.
    rl::World& world = const_cast<rl::World&>(constWorld);
    const rl::ui::FocusState& focus = world.facilities().focus;
    const rl::GameObject* focused = focus.shown ? rl::ui::focusedControl(world) : nullptr;
    for (rl::ui::Canvas* canvas : rl::ui::screenCanvases(world)) {
        // A stack of the fading objects around the current one, outermost first, each with its
        // combined opacity. It depends on parents being visited before their children and on each
        // subtree being visited in one stretch. Each canvas starts with an empty one.
        std::vector<std::pair<const rl::GameObject*, float>> fades; // objects fading, and their opacity
        rl::ui::forEachDrawn(*canvas, [&](rl::GameObject& o, const rl::ui::Placement& p) {
            // Leaves finished subtrees, so that the top entry is the nearest fading ancestor, if
            // there is one.
            while (!fades.empty() && !isUnder(o, *fades.back().first)) {
                fades.pop_back();
            }
            const Motion m = motionOf(o, world.time().unscaledTime);
            if (m.hidden) {
                return false;
            }
            // Stored opacities already include the outer fades: a child at 0.5 inside a parent at
            // 0.5 is drawn, and pushed, at 0.25.
            float opacity = fades.empty() ? 1.0f : fades.back().second;
            if (m.opacity < 1.0f) {
                opacity *= m.opacity;
                fades.emplace_back(&o, opacity);
            }
            if (opacity <= 0.001f) {
                return false;
            }
            rl::ui::Placement shown = p;
            // Grows the rectangle about its centre. Only this object's copy of the placement
            // changes, and its scale stays as it was, so a pulse leaves border widths and font
            // size alone and isn't handed on to children.
            if (m.scale != 1.0f) {
                const rl::Vec2 c = p.rect.center();
                shown.rect = {c.x - p.rect.w * m.scale * 0.5f, c.y - p.rect.h * m.scale * 0.5f,
                              p.rect.w * m.scale, p.rect.h * m.scale};
            }
            drawObject(painter_, o, shown, focused, opacity, m.fill);
            return true;
        });
    }
    painter_.end();
}

} // namespace backends
