/*
 * Keeps one queue of copies per template key. CreatePool fills a queue, Reuse moves its front copy
 * to the back and switches it on, and Update switches off the ones the camera has passed. Nothing
 * is created after CreatePool, so a queue that is too short hands out copies still in use.
 */
#include "driving/PoolManager.h"

#include "rl/GameObject.h"
#include "rl/World.h"

namespace game {

rl::LiveRef<PoolManager> PoolManager::Instance;

void PoolManager::describe(rl::ClassBuilder<PoolManager>& c) {
    c.field("pooledCopies", &PoolManager::pooledCopies);
    // The cast picks the overload that takes just a key, since the bare name would be ambiguous.
    c.op("Reuse", static_cast<void (PoolManager::*)(int)>(&PoolManager::Reuse));
}

int PoolManager::keyOf(const rl::GameObject& templateObject) {
    return static_cast<int>(templateObject.instanceId());
}

void PoolManager::Awake() {
    Instance = this;
}

void PoolManager::Start() {
    // Looked up once; without a camera Update switches nothing off.
    if (rl::GameObject* main = world().findWithTag("MainCamera")) {
        cam = main->GetComponent<rl::Camera>();
    }
}

void PoolManager::CreatePool(const rl::GameObject* gameObj, int numberOfObj) {
    if (!gameObj) {
        return;
    }
    const int key = keyOf(*gameObj);
    // A second call for the same template adds nothing, even if it asks for more copies.
    if (pool.count(key) != 0) {
        return;
    }
    auto& copies = pool[key];
    for (int i = 0; i < numberOfObj; ++i) {
        rl::GameObject* copy = world().instantiate(*gameObj, gameObject());
        copy->SetActive(false);
        copies.emplace_back(copy);
        ++pooledCopies;
    }
}

rl::GameObject* PoolManager::takeFront(int key) {
    auto found = pool.find(key);
    if (found == pool.end()) {
        return nullptr;
    }
    auto& copies = found->second;
    // A copy destroyed from outside is dropped from its queue rather than handed out.
    while (!copies.empty() && !copies.front().get()) {
        copies.pop_front();
    }
    if (copies.empty()) {
        return nullptr;
    }
    // The reference is copied before the pop destroys the queue's own. A queue A, B, C hands out A
    // and becomes B, C, A, so the fourth call gives A again.
    rl::Ref<rl::GameObject> front = copies.front();
    copies.pop_front();
    copies.push_back(front);
    front->SetActive(true);
    return front.get();
}

void PoolManager::Reuse(int gameObjKey, const rl::Vec3& position, const rl::Quat& orientation) {
    if (rl::GameObject* copy = takeFront(gameObjKey)) {
        copy->transform().setPosition(position);
        copy->transform().setRotation(orientation);
    }
}

// The copy is switched on where it last stood.
void PoolManager::Reuse(int gameObjKey) {
    takeFront(gameObjKey);
}

void PoolManager::Update() {
    const rl::Camera* camera = cam.get();
    if (!camera) {
        return;
    }
    const float cameraZ = camera->transform().position().z;
    for (auto& [key, copies] : pool) {
        for (const auto& copy : copies) {
            rl::GameObject* tile = copy.get();
            // With the camera at z 100, a tile at 74 goes off and one at 75 stays. This takes the
            // camera to travel toward positive z.
            if (tile && tile->activeSelf() && tile->transform().position().z + kBehindCamera < cameraZ) {
                tile->SetActive(false);
            }
        }
    }
}

std::deque<rl::Ref<rl::GameObject>> PoolManager::copiesOf(int key) const {
    auto found = pool.find(key);
    return found == pool.end() ? std::deque<rl::Ref<rl::GameObject>>{} : found->second;
}

// Counts queue entries, including those whose copy was destroyed but which takeFront hasn't
// dropped yet.
std::size_t PoolManager::copyCount() const {
    std::size_t n = 0;
    for (const auto& [key, copies] : pool) {
        n += copies.size();
    }
    return n;
}

} // namespace game
