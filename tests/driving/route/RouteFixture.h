#pragma once

#include "backends/navigation/RecastNavigation.h"
#include "backends/physics/BulletPhysics.h"
#include "backends/physics/BusVehicle.h"
#include "backends/physics/VehicleClasses.h"
#include "driving/Gameplay.h"
#include "driving/RouteClasses.h"
#include "game/platform/CarController.h"
#include "game/platform/VehicleSettings.h"
#include "menus/MenuManager.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/Reflection.h"
#include "rl/World.h"
#include "rl/anim/Animator.h"
#include "rl/audio/AudioClip.h"
#include "rl/audio/AudioSource.h"
#include "rl/nav/NavMeshAgent.h"
#include "rl/nav/NavMeshSource.h"
#include "rl/physics/BoxCollider.h"
#include "rl/physics/Collision.h"
#include "rl/physics/Rigidbody.h"
#include "rl/render/Camera.h"
#include "rl/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace routetest {

constexpr double kStep = 0.02; // seconds; one frame is one physics step

// Counts how often its object came on.
class EnableCounter : public rl::Component {
public:
    int enables = 0;
    void OnEnable() override { ++enables; }
};

// A car whose speed and brake a test sets exactly: a kinematic box the test moves, registered as the
// player vehicle while it is active. The route points and rule checks can't tell it from the bus.
class TestCar : public game::CarController {
public:
    float kmh = 0;
    float brake = 0;
    bool player = true; // registers as the player vehicle

    void Awake() override {
        body_ = gameObject()->AddComponent<rl::Rigidbody>();
        body_->isKinematic = true;
        body_->useGravity = false;
        gameObject()->AddComponent<rl::BoxCollider>()->size = {2.5f, 3.0f, 10.0f};
    }
    void OnEnable() override {
        if (player) {
            game::VehicleSettings::instance().registerPlayerVehicle(this);
        }
    }
    void OnDisable() override { game::VehicleSettings::instance().deregisterPlayerVehicle(this); }

    float speed() const override { return kmh; }
    float brakeInput() const override { return std::max(brake, heldBrake); }
    rl::Rigidbody* rigidbody() const override { return body_.get(); }
    int gear() const override { return 1; }
    int forwardGearCount() const override { return 6; }
    float engineRpm() const override { return 0; }
    rl::Vec3 driverEye() const override { return {}; }

private:
    rl::Ref<rl::Rigidbody> body_;
};

// Counts the collisions its object hears, by the other side's tag.
class HitCounter : public rl::Component {
public:
    std::vector<std::string> tags;
    void OnCollisionEnter(const rl::Collision& c) override { tags.push_back(c.gameObject->tag()); }
};

// Stands in for the orbit camera, which the finish line sets circling.
class Orbit : public rl::Component {
public:
    bool autoRotateOn = false;
    static void describe(rl::ClassBuilder<Orbit>& c) { c.field("autoRotateOn", &Orbit::autoRotateOn); }
};

// A level of the driving scene cut down to what the route needs: the level controller with its panels,
// cameras, banner, click source and fade; one bus (the player vehicle, on a flat road along +Z) and a
// level root, switched on by the level controller's first run, under which a test lays out its route.
// Physics on Bullet and walking on Recast, one physics step per frame of 1/50 s.
class RouteFixture : public ::testing::Test {
public:
    RouteFixture() : world(options()) {
        rl::logger().addSink(log);
        game::registerRouteClasses();
        backends::registerVehicleClasses();
        rl::registerClass<Orbit>("Orbit");
        game::VehicleSettings::instance().reset();
        game::MenuManager::resetPlaySelection();
        game::MenuManager::CareerMode = true;
        world.facilities().device.setSystemMemorySize(4096);
        physics = std::make_unique<backends::BulletPhysics>(world);
        navigation = std::make_unique<backends::RecastNavigation>(world);

        rl::GameObject* ground = world.createObject("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->AddComponent<rl::BoxCollider>()->size = {400, 1, 400};

        route = world.createObject("Level01");
        route->SetActive(false);
        buildLevelController();
    }
    ~RouteFixture() override {
        navigation.reset();
        physics.reset();
        game::VehicleSettings::instance().reset();
        game::MenuManager::resetPlaySelection();
        rl::logger().removeSink(log);
    }

    static rl::WorldOptions options() {
        rl::WorldOptions o;
        o.clock = std::make_unique<rl::VirtualClock>(kStep);
        o.fixedDeltaTime = static_cast<float>(kStep);
        return o;
    }

    // ---- Time ----
    void frames(int n) { world.runFrames(n); }
    // Real time; with the time scale at 1, game time too.
    void seconds(double s) { frames(static_cast<int>(s / kStep + 0.5)); }
    // Runs frames until the condition holds; false if it doesn't within the time.
    bool until(const std::function<bool()>& condition, double maxSeconds = 30) {
        for (int i = 0; i < static_cast<int>(maxSeconds / kStep) && !condition(); ++i) {
            world.frame();
        }
        return condition();
    }

    // ---- The level ----
    // Switches the level controller on (its creation) and runs frames for its first run, which switches
    // the level's route on, and for the bus to settle on its wheels.
    // Then the briefing is skipped and the driving starts: the driving screen and camera are on.
    void startLevel() {
        levelObject->SetActive(true);
        seconds(1);
        if (!game::Gameplay::instance) {
            throw std::runtime_error("the level controller didn't come up");
        }
        level().skipAnimation();
        level().StartGame();
    }
    game::Gameplay& level() { return *gameplay; }

    // A stop of the route: a group under the level root (what the stop takes away when the bus
    // leaves) holding the stop's trigger volume, centred `z` metres down the road. Its component is made
    // with the volume, and wakes when the volume first comes on.
    template <class T>
    T* stop(const std::string& name, float z, bool active = true, rl::Vec3 size = {8, 4, 4}) {
        rl::GameObject* group = world.createObject(name, route);
        return volume<T>(name + "Volume", z, active, size, group);
    }
    // A trigger volume of its own under a parent (the level root by default).
    template <class T>
    T* volume(const std::string& name, float z, bool active = true, rl::Vec3 size = {8, 4, 4},
              rl::GameObject* parent = nullptr) {
        rl::GameObject* o = world.createObject(name, parent ? parent : route);
        o->transform().setPosition({0, 0, z});
        o->SetActive(false);
        rl::BoxCollider* box = o->AddComponent<rl::BoxCollider>();
        box->isTrigger = true;
        box->center = {0, size.y / 2, 0};
        box->size = size;
        T* component = o->AddComponent<T>();
        o->SetActive(active);
        return component;
    }
    // A plain object (a next point, a lamp, a marker), optionally with a counter of its activations.
    rl::GameObject* marker(const std::string& name, rl::GameObject* parent = nullptr, bool active = false,
                           rl::Vec3 at = {}) {
        rl::GameObject* o = world.createObject(name, parent ? parent : route);
        o->transform().setPosition(at);
        o->AddComponent<EnableCounter>();
        o->SetActive(active);
        return o;
    }
    static int enables(const rl::GameObject* o) {
        const EnableCounter* counter = o->GetComponent<EnableCounter>();
        return counter ? counter->enables : -1;
    }
    // Sets a list-of-objects field the way scene data does, through the class's description (for
    // fields the class keeps to itself).
    static void setObjects(rl::Component& c, const std::string& field, std::vector<rl::GameObject*> objects) {
        const rl::FieldInfo* f = c.classInfo() ? c.classInfo()->findField(field) : nullptr;
        if (!f || f->kind != rl::FieldKind::ObjectList) {
            throw std::logic_error(c.className() + " has no object list " + field);
        }
        auto& list = *static_cast<std::vector<rl::Ref<rl::GameObject>>*>(f->address(c));
        list.assign(objects.begin(), objects.end());
    }

    // Walkable pavement for passengers: a box whose top is at the road's level, centred on (x, z).
    void pavement(float x, float z, float width, float depth) {
        rl::GameObject* o = world.createObject("Pavement");
        o->transform().setPosition({x, -0.1f, z});
        auto* source = o->AddComponent<rl::NavMeshSource>();
        source->useBoxCollider = false;
        source->size = {width, 0.2f, depth};
    }
    // A walking passenger with its animation controller.
    rl::NavMeshAgent* passenger(const std::string& name, rl::GameObject* parent, const rl::Vec3& at,
                                bool active = true) {
        rl::GameObject* o = world.createObject(name, parent);
        o->transform().setPosition(at);
        o->AddComponent<rl::Animator>();
        rl::NavMeshAgent* agent = o->AddComponent<rl::NavMeshAgent>();
        agent->radius = 0.3f;
        o->SetActive(active);
        return agent;
    }
    static int animationState(const rl::Ref<rl::NavMeshAgent>& p) {
        const rl::Animator* animator = p->gameObject()->GetComponent<rl::Animator>();
        return animator ? animator->GetInteger("state") : -1;
    }

    // ---- The bus ----
    // The player's bus, standing at `z` on the road facing +Z, engine running.
    backends::BusVehicle* spawnBus(float z = 0) {
        rl::GameObject* o = world.createObject("Bus");
        o->setTag("Player");
        o->transform().setPosition({0, 0, z});
        o->SetActive(false);
        bus = o->AddComponent<backends::BusVehicle>();
        bus->model = 1;
        bus->engineRunning = true;
        o->SetActive(true);
        level().players = {o};
        return bus;
    }
    rl::Rigidbody& busBody() const {
        rl::Rigidbody* body = bus ? bus->rigidbody() : nullptr;
        if (!body) {
            throw std::logic_error("no bus body");
        }
        return *body;
    }
    // Throttle until the condition holds, then the pedals go up.
    bool driveUntil(const std::function<bool()>& condition, float throttle = 1.0f, double maxSeconds = 30) {
        bus->controls = {throttle, 0.0f, 0.0f};
        const bool reached = until(condition, maxSeconds);
        bus->controls = {};
        return reached;
    }
    // The bus is held by a stop.
    bool busHeld() const {
        const rl::Rigidbody* body = bus ? bus->rigidbody() : nullptr;
        return body && body->drag == 50.0f;
    }

    // A car of exact speed at a place. Tagged "Player" it is the player's vehicle and the level
    // controller's bus; with any other tag it is traffic.
    TestCar* spawnCar(float z, const std::string& tag = "Player") {
        rl::GameObject* o = world.createObject(tag == "Player" ? "Car" : "Traffic");
        o->setTag(tag);
        o->transform().setPosition({0, 1.5f, z});
        o->SetActive(false);
        TestCar* car = o->AddComponent<TestCar>();
        car->player = tag == "Player";
        o->SetActive(true);
        if (car->player) {
            level().players = {o};
        }
        return car;
    }
    // Moves a car along the road with the physics, a metre a step, to `z`.
    void slide(TestCar* car, float z) {
        rl::Vec3 at = car->transform().position();
        while (std::abs(at.z - z) > 1e-4f) {
            const float move = std::clamp(z - at.z, -1.0f, 1.0f);
            at.z += move;
            car->rigidbody()->MovePosition(at);
            frames(1);
        }
        frames(1);
    }

    // ---- What the player sees and hears ----
    // How many times the notification banner was shown.
    int bannersShown() const {
        int n = 0;
        for (const auto& set : notification->history()) {
            n += set.name == "show" && std::get<bool>(set.value) ? 1 : 0;
        }
        return n;
    }
    int playsOf(const std::string& clip) const {
        int n = 0;
        for (const rl::AudioPlay& p : world.facilities().audio.played()) {
            n += p.clip == clip ? 1 : 0;
        }
        return n;
    }
    static std::shared_ptr<rl::AudioClip> clip(const std::string& name, float seconds = 1.0f) {
        return std::make_shared<rl::AudioClip>(
            name, std::vector<float>(static_cast<std::size_t>(seconds * rl::AudioClip::kSampleRate), 0.1f));
    }
    bool completed() const { return completePanel->activeInHierarchy(); }
    bool failed() const { return failPanel->activeInHierarchy(); }
    bool drivingScreen() const { return gameplayPanel->activeInHierarchy(); }
    bool actionView() const { return actionCam->enabled() && !zamCam->enabled(); }
    bool drivingView() const { return zamCam->enabled() && !actionCam->enabled(); }
    int fades() const { return enables(fade); }

    std::shared_ptr<rl::CaptureSink> log = std::make_shared<rl::CaptureSink>();
    rl::World world;
    std::unique_ptr<backends::BulletPhysics> physics;
    std::unique_ptr<backends::RecastNavigation> navigation;

    rl::GameObject* route = nullptr;
    rl::GameObject* levelObject = nullptr;
    game::Gameplay* gameplay = nullptr;
    backends::BusVehicle* bus = nullptr;
    rl::GameObject* gameplayPanel = nullptr;
    rl::GameObject* completePanel = nullptr;
    rl::GameObject* failPanel = nullptr;
    rl::GameObject* fade = nullptr;
    rl::GameObject* confetti = nullptr;
    rl::Animator* notification = nullptr;
    rl::ui::Text* banner = nullptr;
    rl::AudioSource* clickSource = nullptr;
    rl::Camera* zamCam = nullptr;
    rl::Camera* actionCam = nullptr;

private:
    void buildLevelController() {
        rl::GameObject* canvas = world.createObject("Canvas");
        gameplayPanel = world.createObject("GameplayPanel", canvas);
        completePanel = world.createObject("CompletePanel", canvas);
        completePanel->SetActive(false);
        failPanel = world.createObject("FailPanel", canvas);
        failPanel->SetActive(false);
        fade = marker("Fade", canvas, true);
        rl::GameObject* note = world.createObject("Notification", canvas);
        notification = note->AddComponent<rl::Animator>();
        banner = world.createObject("Text", note)->AddComponent<rl::ui::Text>();

        rl::GameObject* mainCamera = world.createObject("Main Camera");
        mainCamera->setTag("MainCamera");
        zamCam = mainCamera->AddComponent<rl::Camera>();
        zamCam->setEnabled(false);
        rl::GameObject* action = world.createObject("ActionCamera");
        action->setTag("ActionCam");
        actionCam = action->AddComponent<rl::Camera>();
        actionCam->setEnabled(false);
        confetti = world.createObject("Confetti");
        confetti->SetActive(false);

        levelObject = world.createObject("Gameplay");
        levelObject->SetActive(false);
        clickSource = levelObject->AddComponent<rl::AudioSource>();
        clickSource->playOnAwake = false;
        gameplay = levelObject->AddComponent<game::Gameplay>();
        gameplay->GameplayPanel = gameplayPanel;
        gameplay->completePanel = completePanel;
        gameplay->failPanel = failPanel;
        gameplay->fadeOutImg = fade;
        gameplay->Notification = notification;
        gameplay->ZamCamera = zamCam;
        gameplay->BtnClickSource = clickSource;
        gameplay->Confetti = confetti;
        gameplay->AlarmClip = clip("alarm", 3.0f);
        gameplay->levels = {route};
    }
};

} // namespace routetest
