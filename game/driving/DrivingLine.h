#pragma once

#include "rl/Component.h"
#include "rl/Math.h"
#include "rl/Reflection.h"

#include <vector>

namespace game {

// The lane a level's route keeps to through the streets, as a line of points on the road (in the
// object's own space), with the speed to cruise at from each point (km/h; a shorter list leaves the
// rest at the driver's own speed). The route points lie on it in the order they come. The unattended
// driver follows it; the content check uses it to tell whether every route point can be reached.
class DrivingLine : public rl::Component {
public:
    std::vector<rl::Vec3> points;
    std::vector<float> speeds;

    // Where the line runs in the world, point by point, and how far along it each point lies.
    std::vector<rl::Vec3> worldPoints() const;
    static std::vector<float> distances(const std::vector<rl::Vec3>& line);

    // The distance along the line of the point nearest to p, searched between from and to metres
    // along it; `offset` gets how far p is from the line there (ground distance).
    static float project(const std::vector<rl::Vec3>& line, const std::vector<float>& along,
                         const rl::Vec3& p, float from, float to, float* offset = nullptr);
    // Whether distances along a line are finite and never fall, as distances() makes them for finite
    // points; for such a line projectOrdered gives what project gives, looking only at the pieces of
    // the line between `from` and `to`.
    static bool ordered(const std::vector<float>& along);
    static float projectOrdered(const std::vector<rl::Vec3>& line, const std::vector<float>& along,
                                const rl::Vec3& p, float from, float to, float* offset = nullptr);
    // projectOrdered for a point asked about again and again with other windows: what each piece of
    // the line gives the point (where along the line its nearest point lies and the square of its
    // ground distance), worked out once, then the window's answer from those.
    struct Pieces {
        std::vector<float> s;
        std::vector<float> d2;
    };
    static void piecesFor(const std::vector<rl::Vec3>& line, const std::vector<float>& along,
                          const rl::Vec3& p, Pieces& out);
    static float projectOrderedOver(const std::vector<float>& along, const Pieces& pieces, float from,
                                    float to, float* offset = nullptr);
    // The point that lies the distance along the line (clamped to its ends), and the heading there.
    static rl::Vec3 pointAt(const std::vector<rl::Vec3>& line, const std::vector<float>& along,
                            float distance, rl::Vec3* heading = nullptr);

    static void describe(rl::ClassBuilder<DrivingLine>& c);
};

} // namespace game
