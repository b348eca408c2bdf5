#pragma once

#include "rl/Component.h"
#include "rl/GameObject.h"
#include "rl/Math.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/render/Camera.h"

#include <deque>
#include <map>

namespace game {

// A fixed number of copies of each template, handed out in turn: the road strip's tiles. Copies that
// have fallen more than 25 units behind the main camera are switched off until their next use. The
// copies hang under the pool's own object.
class PoolManager : public rl::Component {
public:
    static rl::LiveRef<PoolManager> Instance;
    static constexpr float kBehindCamera = 25.0f;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Makes `numberOfObj` inactive copies of the template, kept under its key; nothing if the key has
    // copies already.
    void CreatePool(const rl::GameObject* gameObj, int numberOfObj);
    // Takes the oldest copy of the key, switches it on, places it and puts it back as the newest. A key
    // without copies does nothing.
    void Reuse(int gameObjKey, const rl::Vec3& position, const rl::Quat& orientation);
    void Reuse(int gameObjKey);

    // The copies of a key, oldest first (empty for an unknown key).
    std::deque<rl::Ref<rl::GameObject>> copiesOf(int key) const;
    std::size_t copyCount() const;

    static int keyOf(const rl::GameObject& templateObject);

    static void describe(rl::ClassBuilder<PoolManager>& c);

private:
    rl::GameObject* takeFront(int key);

    std::map<int, std::deque<rl::Ref<rl::GameObject>>> pool;
    int pooledCopies = 0; // copies made, for a look from outside: it never grows after the start
    rl::Ref<rl::Camera> cam;
};

} // namespace game
