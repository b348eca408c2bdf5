/*
 * Draws the interface's icons from formulas, as square alpha masks of whatever size is asked for.
 * Each icon is a function giving the signed distance from a point of the unit square to the icon's
 * outline, put together from a few primitives with unite() and cut(). shapes() holds the table of
 * names and functions; knownIcon() searches it, and drawIcon() evaluates the chosen function once
 * per pixel and turns distance into coverage. The table is built once and never changed, so
 * drawing keeps no other state between calls.
 */
#include "UiIcons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

namespace backends::ui {

namespace {

// Signed distances in a unit square (x right, y down, 0..1): negative inside.
struct P {
    float x, y;
};
float len(P p) {
    return std::sqrt(p.x * p.x + p.y * p.y);
}
float circle(P p, P c, float r) {
    return len({p.x - c.x, p.y - c.y}) - r;
}
// `w` is half the thickness: radius 0.38 with w 0.07 covers 0.31 to 0.45 from the centre.
float ring(P p, P c, float r, float w) {
    return std::fabs(circle(p, c, r)) - w;
}
// `half` is the half size with the rounding included, so rounding trims the corners and doesn't
// make the box grow. `round` should not exceed the smaller half size.
float box(P p, P c, P half, float round = 0.0f) {
    const float dx = std::fabs(p.x - c.x) - half.x + round, dy = std::fabs(p.y - c.y) - half.y + round;
    const float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
    // The first term is the distance outside the shrunken box, the second the negative depth
    // inside it; one of them is always zero. With half 0.09 by 0.3 and round 0.03, the centre
    // gives 0 - 0.06 - 0.03 = -0.09, its distance to the nearer side.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0f) - round;
}
// A line with round ends of radius `w`, so it reaches `w` beyond both end points. `a` and `b` must
// differ, as their squared distance is a divisor.
float segment(P p, P a, P b, float w) {
    const P pa{p.x - a.x, p.y - a.y}, ba{b.x - a.x, b.y - a.y};
    // Where along the line the nearest point lies: 0 at `a`, 1 at `b`. The clamp is what makes the
    // ends round.
    const float h = std::clamp((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.0f, 1.0f);
    return len({pa.x - ba.x * h, pa.y - ba.y * h}) - w;
}
// A filled triangle.
float tri(P p, P a, P b, P c) {
    auto edge = [&](P u, P v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
    const float e0 = edge(a, b), e1 = edge(b, c), e2 = edge(c, a);
    // Inside means on the same side of all three edges. Both signs are accepted, so corners may be
    // listed in either direction; the two triangles of "arrows" do run opposite ways.
    const bool inside = (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
    const float d = std::min({segment(p, a, b, 0), segment(p, b, c, 0), segment(p, c, a, 0)});
    return inside ? -d : d;
}
float unite(float a, float b) {
    return std::min(a, b);
}
// What is in `a` but not in `b`. The outline is exact, though further off the value can be smaller
// than the true distance.
float cut(float a, float b) {
    return std::max(a, -b);
}
// A closed polygon: the distance to its nearest edge, negative inside (even-odd rule).
float polygon(P p, const std::vector<P>& v) {
    float d = 1e9f;
    bool inside = false;
    // `j` trails `i` by one and starts at the last vertex, which closes the polygon. With no
    // vertices the loop doesn't run and the result is 1e9, far outside.
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        d = std::min(d, segment(p, v[j], v[i], 0));
        // Counts the edges crossed by a ray going right from `p`. The strict comparison on both
        // ends counts a vertex shared by two edges once, and skips level edges, so the division
        // below is never by zero.
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x) {
            inside = !inside;
        }
    }
    return inside ? -d : d;
}
float star(P p, P c, float r, float inner) {
    std::vector<P> v;
    for (int i = 0; i < 10; ++i) {
        // Starts at -90 degrees, which is straight up as y runs down, and goes on in steps of 36.
        // Even points lie on the outer radius and odd ones on the inner, so "star" begins at (0.5,
        // 0.54 - 0.46) = (0.5, 0.08).
        const float a = -1.5708f + static_cast<float>(i) * 0.6283f;
        const float rr = i % 2 == 0 ? r : inner;
        v.push_back({c.x + rr * std::cos(a), c.y + rr * std::sin(a)});
    }
    return polygon(p, v);
}
// The shaft starts at x = 0.48 and the head ends at 0.52; the overlap leaves no seam between them.
float arrowLeft(P p) {
    return unite(tri(p, {0.18f, 0.5f}, {0.52f, 0.2f}, {0.52f, 0.8f}), box(p, {0.66f, 0.5f}, {0.18f, 0.1f}));
}
// Flipping the sampled point flips the picture: the arrow tip at x = 0.18 shows up at 0.82.
P mirror(P p) {
    return {1.0f - p.x, p.y};
}
// The spokes end inside the rim's band, 0.31 to 0.45 from the centre, so they join it without
// poking out.
float wheelShape(P p) {
    float d = ring(p, {0.5f, 0.5f}, 0.38f, 0.07f);
    d = unite(d, circle(p, {0.5f, 0.5f}, 0.1f));
    d = unite(d, segment(p, {0.5f, 0.5f}, {0.14f, 0.56f}, 0.05f));
    d = unite(d, segment(p, {0.5f, 0.5f}, {0.86f, 0.56f}, 0.05f));
    d = unite(d, segment(p, {0.5f, 0.5f}, {0.5f, 0.88f}, 0.05f));
    return d;
}

using Shape = std::function<float(P)>;

// Built on the first call and shared from then on. Names must stay unique: drawIcon() doesn't stop
// at a match, so the last of two equal names would be drawn.
const std::vector<std::pair<std::string, Shape>>& shapes() {
    static const std::vector<std::pair<std::string, Shape>> all = {
        {"play",
         [](P p) {
             return tri(p, {0.3f, 0.18f}, {0.3f, 0.82f}, {0.82f, 0.5f});
         }},
        {"pause",
         [](P p) {
             return unite(box(p, {0.35f, 0.5f}, {0.09f, 0.3f}, 0.03f),
                          box(p, {0.65f, 0.5f}, {0.09f, 0.3f}, 0.03f));
         }},
        {"skip",
         [](P p) {
             return unite(tri(p, {0.14f, 0.22f}, {0.14f, 0.78f}, {0.5f, 0.5f}),
                          tri(p, {0.5f, 0.22f}, {0.5f, 0.78f}, {0.86f, 0.5f}));
         }},
        {"settings",
         [](P p) {
             float d = ring(p, {0.5f, 0.5f}, 0.24f, 0.09f);
             for (int i = 0; i < 8; ++i) {
                 // Eight teeth 45 degrees apart. They start at radius 0.28, inside the ring's
                 // outer edge at 0.33, so they stay attached.
                 const float a = static_cast<float>(i) * 0.7854f;
                 d = unite(d, segment(p, {0.5f + 0.28f * std::cos(a), 0.5f + 0.28f * std::sin(a)},
                                      {0.5f + 0.4f * std::cos(a), 0.5f + 0.4f * std::sin(a)}, 0.06f));
             }
             return d;
         }},
        {"store",
         [](P p) {
             float d = box(p, {0.5f, 0.6f}, {0.3f, 0.24f}, 0.04f);
             // The cut removes the ring below y = 0.38 and leaves the upper arc as a handle; the
             // body's top edge at 0.36 covers its ends.
             return unite(d, cut(ring(p, {0.5f, 0.36f}, 0.14f, 0.04f), box(p, {0.5f, 0.5f}, {0.3f, 0.12f})));
         }},
        {"lock",
         [](P p) {
             float d = box(p, {0.5f, 0.64f}, {0.26f, 0.2f}, 0.04f);
             d = unite(d, cut(ring(p, {0.5f, 0.42f}, 0.16f, 0.05f), box(p, {0.5f, 0.6f}, {0.3f, 0.16f})));
             // The hole is cut last, after the body and the shackle are joined.
             return cut(d, circle(p, {0.5f, 0.62f}, 0.05f));
         }},
        {"coin",
         [](P p) {
             // A disc with a rim and a raised bar across its face.
             const float disc = cut(circle(p, {0.5f, 0.5f}, 0.42f), ring(p, {0.5f, 0.5f}, 0.31f, 0.03f));
             // The bar is taken out of the disc, so it shows as a gap in the mask.
             return cut(disc, box(p, {0.5f, 0.5f}, {0.05f, 0.17f}, 0.02f));
         }},
        {"star",
         [](P p) {
             return star(p, {0.5f, 0.54f}, 0.46f, 0.2f);
         }},
        {"star_outline",
         [](P p) {
             // The absolute value turns the filled star into its outline, 0.035 to each side of
             // the edge.
             return std::fabs(star(p, {0.5f, 0.54f}, 0.43f, 0.19f)) - 0.035f;
         }},
        {"back", [](P p) { return arrowLeft(p); }},
        {"left", [](P p) { return arrowLeft(p); }},
        {"right", [](P p) { return arrowLeft(mirror(p)); }},
        {"home",
         [](P p) {
             return unite(tri(p, {0.5f, 0.14f}, {0.12f, 0.48f}, {0.88f, 0.48f}),
                          cut(box(p, {0.5f, 0.66f}, {0.26f, 0.2f}), box(p, {0.5f, 0.74f}, {0.07f, 0.13f})));
         }},
        {"respawn",
         [](P p) {
             // The box opens the ring's upper right quarter, and the arrowhead's base at x = 0.58
             // sits on the cut end.
             const float d = cut(ring(p, {0.5f, 0.52f}, 0.28f, 0.07f), box(p, {0.72f, 0.3f}, {0.14f, 0.14f}));
             return unite(d, tri(p, {0.58f, 0.1f}, {0.58f, 0.4f}, {0.82f, 0.25f}));
         }},
        {"engine",
         [](P p) {
             return unite(cut(ring(p, {0.5f, 0.55f}, 0.3f, 0.07f), box(p, {0.5f, 0.2f}, {0.12f, 0.2f})),
                          segment(p, {0.5f, 0.12f}, {0.5f, 0.48f}, 0.07f));
         }},
        {"exit",
         [](P p) {
             return unite(cut(ring(p, {0.5f, 0.55f}, 0.3f, 0.07f), box(p, {0.5f, 0.2f}, {0.12f, 0.2f})),
                          segment(p, {0.5f, 0.12f}, {0.5f, 0.48f}, 0.07f));
         }},
        {"camera",
         [](P p) {
             float d = box(p, {0.5f, 0.56f}, {0.36f, 0.24f}, 0.05f);
             d = unite(d, box(p, {0.4f, 0.3f}, {0.12f, 0.06f}));
             return cut(d, ring(p, {0.5f, 0.56f}, 0.12f, 0.04f));
         }},
        {"orbit",
         [](P p) {
             // Dividing y by 0.45 squashes the circle into an ellipse 0.38 by 0.171. Distances are
             // stretched with it, so the stroke is thinner at top and bottom than at the sides.
             return unite(std::fabs(len({(p.x - 0.5f) / 1.0f, (p.y - 0.5f) / 0.45f}) - 0.38f) - 0.05f,
                          circle(p, {0.5f, 0.5f}, 0.12f));
         }},
        {"controls",
         [](P p) {
             return unite(unite(segment(p, {0.2f, 0.3f}, {0.8f, 0.3f}, 0.04f),
                                segment(p, {0.2f, 0.7f}, {0.8f, 0.7f}, 0.04f)),
                          unite(circle(p, {0.35f, 0.3f}, 0.1f), circle(p, {0.65f, 0.7f}, 0.1f)));
         }},
        {"steering_wheel", wheelShape},
        {"wheel", wheelShape},
        {"tilt",
         [](P p) {
             const float c = std::cos(0.4f), s = std::sin(0.4f);
             // Turning the sampled point by 0.4 radians turns the picture the other way, so its
             // top leans left by about 23 degrees.
             const P q{0.5f + (p.x - 0.5f) * c - (p.y - 0.5f) * s,
                       0.5f + (p.x - 0.5f) * s + (p.y - 0.5f) * c};
             return cut(box(q, {0.5f, 0.5f}, {0.2f, 0.36f}, 0.05f), box(q, {0.5f, 0.48f}, {0.14f, 0.26f}));
         }},
        {"arrows",
         [](P p) {
             return unite(tri(p, {0.08f, 0.5f}, {0.42f, 0.24f}, {0.42f, 0.76f}),
                          tri(p, {0.92f, 0.5f}, {0.58f, 0.24f}, {0.58f, 0.76f}));
         }},
        {"video",
         [](P p) {
             return unite(box(p, {0.42f, 0.5f}, {0.3f, 0.22f}, 0.05f),
                          tri(p, {0.7f, 0.5f}, {0.92f, 0.3f}, {0.92f, 0.7f}));
         }},
        {"share",
         [](P p) {
             float d = unite(segment(p, {0.28f, 0.5f}, {0.72f, 0.26f}, 0.04f),
                             segment(p, {0.28f, 0.5f}, {0.72f, 0.74f}, 0.04f));
             d = unite(d, circle(p, {0.28f, 0.5f}, 0.12f));
             return unite(d, unite(circle(p, {0.72f, 0.26f}, 0.12f), circle(p, {0.72f, 0.74f}, 0.12f)));
         }},
        {"games",
         [](P p) {
             float d = box(p, {0.3f, 0.3f}, {0.14f, 0.14f}, 0.04f);
             d = unite(d, box(p, {0.7f, 0.3f}, {0.14f, 0.14f}, 0.04f));
             d = unite(d, box(p, {0.3f, 0.7f}, {0.14f, 0.14f}, 0.04f));
             return unite(d, box(p, {0.7f, 0.7f}, {0.14f, 0.14f}, 0.04f));
         }},
        {"bus",
         [](P p) {
             float d = box(p, {0.5f, 0.48f}, {0.4f, 0.26f}, 0.06f);
             for (float x : {0.24f, 0.42f, 0.6f}) {
                 d = cut(d, box(p, {x, 0.38f}, {0.07f, 0.08f}));
             }
             d = cut(d, box(p, {0.78f, 0.46f}, {0.06f, 0.16f}));
             // The wheels are added after the windows and door are cut, so no cut can touch them.
             return unite(d, unite(circle(p, {0.28f, 0.76f}, 0.09f), circle(p, {0.72f, 0.76f}, 0.09f)));
         }},
        {"sign",
         [](P p) {
             return unite(ring(p, {0.5f, 0.36f}, 0.24f, 0.07f), box(p, {0.5f, 0.78f}, {0.05f, 0.18f}));
         }},
        {"sun",
         [](P p) {
             float d = circle(p, {0.5f, 0.5f}, 0.18f);
             for (int i = 0; i < 8; ++i) {
                 const float a = static_cast<float>(i) * 0.7854f;
                 d = unite(d, segment(p, {0.5f + 0.27f * std::cos(a), 0.5f + 0.27f * std::sin(a)},
                                      {0.5f + 0.4f * std::cos(a), 0.5f + 0.4f * std::sin(a)}, 0.04f));
             }
             return d;
         }},
        {"moon",
         [](P p) {
             return cut(circle(p, {0.5f, 0.5f}, 0.34f), circle(p, {0.66f, 0.4f}, 0.28f));
         }},
        {"leaf",
         [](P p) {
             // The larger of two distances is the overlap of both discs, a pointed lens.
             return unite(std::max(circle(p, {0.36f, 0.64f}, 0.4f), circle(p, {0.64f, 0.36f}, 0.4f)),
                          segment(p, {0.2f, 0.8f}, {0.4f, 0.6f}, 0.03f));
         }},
        {"snow",
         [](P p) {
             float d = 1e9f;
             for (int i = 0; i < 3; ++i) {
                 // Three bars through the centre, 60 degrees apart, make six arms.
                 const float a = static_cast<float>(i) * 1.0472f;
                 d = unite(d, segment(p, {0.5f - 0.36f * std::cos(a), 0.5f - 0.36f * std::sin(a)},
                                      {0.5f + 0.36f * std::cos(a), 0.5f + 0.36f * std::sin(a)}, 0.045f));
             }
             return d;
         }},
        {"horn",
         [](P p) {
             return unite(tri(p, {0.26f, 0.5f}, {0.8f, 0.16f}, {0.8f, 0.84f}),
                          box(p, {0.22f, 0.5f}, {0.1f, 0.12f}));
         }},
        {"lights",
         [](P p) {
             float d = cut(circle(p, {0.36f, 0.5f}, 0.26f), box(p, {0.1f, 0.5f}, {0.1f, 0.4f}));
             for (float y : {0.26f, 0.5f, 0.74f}) {
                 d = unite(d, segment(p, {0.68f, y}, {0.9f, y}, 0.04f));
             }
             return d;
         }},
        {"hazard",
         [](P p) {
             return cut(tri(p, {0.5f, 0.12f}, {0.1f, 0.84f}, {0.9f, 0.84f}),
                        tri(p, {0.5f, 0.32f}, {0.26f, 0.74f}, {0.74f, 0.74f}));
         }},
        {"indicator_left", [](P p) { return arrowLeft(p); }},
        {"indicator_right", [](P p) { return arrowLeft(mirror(p)); }},
        {"gas",
         [](P p) {
             float d = 1e9f;
             for (float y : {0.28f, 0.44f, 0.6f, 0.76f}) {
                 d = unite(d, box(p, {0.5f, y}, {0.28f, 0.04f}, 0.02f));
             }
             return d;
         }},
        {"brake",
         [](P p) {
             float d = 1e9f;
             for (float y : {0.32f, 0.5f, 0.68f}) {
                 d = unite(d, box(p, {0.5f, y}, {0.3f, 0.05f}, 0.02f));
             }
             return d;
         }},
    };
    return all;
}

} // namespace

// Lets a caller tell a real icon from the dot that drawIcon() puts in for unknown names. The match
// is exact, case included.
bool knownIcon(std::string_view name) {
    for (const auto& [n, f] : shapes()) {
        if (n == name) {
            return true;
        }
    }
    return false;
}

IconBitmap drawIcon(std::string_view name, int size) {
    IconBitmap out;
    // The caller's size is clamped, so read the real one from the result. The upper limit also
    // keeps size * size, at most 1048576, well within an int.
    out.size = std::clamp(size, 4, 1024);
    out.alpha.assign(static_cast<std::size_t>(out.size * out.size), 0);
    Shape shape = [](P p) { return circle(p, {0.5f, 0.5f}, 0.2f); };
    for (const auto& [n, f] : shapes()) {
        if (n == name) {
            shape = f;
        }
    }
    const float px = 1.0f / static_cast<float>(out.size);
    for (int y = 0; y < out.size; ++y) {
        for (int x = 0; x < out.size; ++x) {
            // Samples at pixel centres: at size 64 the first is at 0.5 / 64 = 0.0078.
            const P p{(static_cast<float>(x) + 0.5f) * px, (static_cast<float>(y) + 0.5f) * px};
            const float d = shape(p);
            // d / px is the distance in pixels, so the edge fades over one pixel: half a pixel
            // inside is opaque, half a pixel outside is clear, and on the outline 0.5 is stored as
            // 128.
            const float a = std::clamp(0.5f - d / px, 0.0f, 1.0f);
            out.alpha[static_cast<std::size_t>(y * out.size + x)] =
                static_cast<std::uint8_t>(a * 255.0f + 0.5f);
        }
    }
    return out;
}

} // namespace backends::ui
