#pragma once

#include "DetourHandles.h"

#include <array>
#include <cstdint>
#include <vector>

namespace backends {

// Groups of crowd agents at rest, left out of the crowd's update.
//
// An agent that does not move (no velocity, and none wanted) and that the last update left exactly
// as it found it, bit for bit, stands still: a passenger never sent anywhere, waiting for its stop to
// come up; one waiting for the bus with its path to the door (stopped); one that has reached its
// place. The update works an agent out from its own state and the states of the agents near enough
// to be its neighbours (and from the surface, the same for the crowd's life), so a group of such
// agents with no one else near any of them comes out of the next update as it went in, as long as
// nothing of theirs changed meanwhile. Such a group is taken out of the crowd (marked inactive) for
// the update and put back after it. What the update changes for them is counted as it counts it: the
// time since each one's last plan and since its path's last tidying. The others see the same
// neighbours either way, since none of the group is near them.
//
// The crowd tidies one path an update: the one waiting longest for it (half a second at least). When
// that would be the path of an agent at rest, its group is updated as usual, so the choice stays the
// same.
class RestingAgents {
public:
    // Before the crowd's updates of a step: takes the groups at rest out of the crowd. `inCrowd`:
    // the slots of all the crowd's agents, in any order.
    void holdBack(dtCrowd& crowd, const std::vector<int>& inCrowd);
    // Before each crowd update of `dt`: puts back a group whose path the update would tidy.
    void beforeUpdate(float dt);
    // After each crowd update of `dt` while they are out: what that update does to them.
    void advance(float dt);
    // After the step's updates: puts them back, and notes which agents the step left as they were.
    void release();
    // A new crowd (or one that changed in ways not noted): nothing is known.
    void reset();
    // The crowd agent in the slot was changed outside the crowd's update (given parameters or a
    // target, reset, added or removed): every change of a crowd agent but its update's is noted so.
    void touched(int slot) {
        if (slot >= 0 && static_cast<std::size_t>(slot) < slots_.size()) {
            slots_[static_cast<std::size_t>(slot)].touched = true;
        }
    }

    // How many agents the last step left out of the crowd's update.
    int heldBack() const { return held_; }

    // The crowd's update does nothing when it has no agent to update and Detour's path queue holds
    // no request (it only walks the queue's empty places), so such an update is left out. The
    // queue is watched from outside: a request is only ever made in an update, for an agent that
    // looks for a path (one asking for it, waiting for the queue or for its path, one that failed or
    // holds a path that ends short of its target); once the agents it was made for stop looking, it
    // was fetched or failed, and a failed one is dropped after three more updates. A request is left
    // behind only when an agent looking for a path is given another target, reset or taken out of
    // the crowd: its handle is watched until the queue no longer knows it (and then three more
    // updates, as for one that failed).
    //
    // Before each crowd update (after `beforeUpdate`): whether to leave it out.
    bool updateIdle(const dtCrowd& crowd);
    // After each crowd update that ran.
    void updated();
    // Before the agent's target is changed or dropped, or it is taken out of the crowd.
    void changingTarget(const dtCrowdAgent& agent);
    // How many updates were left out since the crowd was made.
    std::int64_t idleUpdates() const { return idleUpdates_; }
    // Whether the last step (since `holdBack`) left the agent in the slot out of the crowd's update:
    // it is as that step found it, but for the two times the update counts.
    bool leftOut(int slot) const {
        return slot >= 0 && static_cast<std::size_t>(slot) < slots_.size() &&
               slots_[static_cast<std::size_t>(slot)].step == step_ &&
               slots_[static_cast<std::size_t>(slot)].held;
    }

    // The agent's state in the crowd, as bits (RecastNavigation::crowdStateBits).
    static void stateBits(const dtCrowdAgent& agent, std::vector<std::uint32_t>& out);

    // Where an agent stands on the ground plane, how far it looks for neighbours, and its radius.
    struct Reach {
        float x = 0, z = 0, range = 0, radius = 0;
    };

    // Detour's neighbour search looks at this many agents near a place at most. Where more could be
    // near an agent that is updated, leaving some out could let in others, so none is left out.
    static constexpr int kSearchLimit = 32;
    // The longest corridor (in polygons) of an agent noted as at rest.
    static constexpr int kMaxPathNoted = 16;

private:
    // What an agent's update reads and writes, bit for bit, but the times it counts.
    struct Snapshot {
        std::array<unsigned char, sizeof(dtCrowdAgent)> agent{};
        std::array<dtPolyRef, kMaxPathNoted> path{};
        int npath = 0;
        bool operator==(const Snapshot& o) const;
    };
    struct Slot {
        Snapshot after[2];      // as its last two updates left it
        int latest = 0;         // ... the last of them
        bool known = false;     // `after[latest]` holds its last update's outcome
        bool atRest = false;    // ... and that update found it and left it so, standing still
        std::uint64_t step = 0; // the last step that found it in the crowd
        int group = -1;         // its group in that step: the group's lowest slot, and its size
        int groupSize = 0;
        bool still = false;     // standing still when the step found it
        bool unchanged = false; // ... and as its last update left it
        bool held = false;      // out of this step's updates
        bool touched = false;   // changed outside the crowd's update since the last step began
        bool verifying = false; // (debug builds) updated although it could rest, to check it rests
        float replanTime = 0;   // (debug builds) what its time since the last plan should come to
        int root = 0;           // this step's group: the place of its lowest slot in `agents_`
    };

    // Puts the group back into the crowd for the rest of the step.
    void putBack(int root);
    // The group of the agent at `i` in `agents_` (the place of its lowest slot), as found.
    int root(int i);
    // Finds this step's groups (where the agents stood when it began) and which of them rest.
    void group();
    // Whether an agent to be updated could find more agents near it than Detour looks at.
    bool crowded(const dtCrowd& crowd);

    // False for an agent that is not still (sent somewhere, moving, or its corridor too long to
    // note); otherwise what it is.
    static bool take(const dtCrowdAgent& agent, Snapshot& out);
    // Whether an agent standing still is as noted.
    static bool matches(dtCrowdAgent& agent, const Snapshot& noted);

    // Whether the agent may make a request of the path queue in an update, or holds one.
    static bool seeks(const dtCrowdAgent& agent);

    std::vector<Slot> slots_;
    std::vector<dtCrowdAgent*> agents_; // this step's agents in the crowd, in the order of their slots
    std::vector<int> active_;           // ... and their slots
    std::uint64_t step_ = 0;
    // The groups being found, by place in `agents_`: the place of another in the group (the lowest
    // in the end), the size and whether all rest (by the group's lowest), and where each reaches.
    std::vector<int> parent_;
    std::vector<int> size_;
    std::vector<char> rests_;
    std::vector<Reach> reach_;
    std::vector<char> still_; // ... and which stand still
    // What the groups were last found from: the agents' slots, which stood still and their reaches.
    // The same again gives the same groups.
    std::vector<int> groupedActive_;
    std::vector<char> groupedStill_;
    std::vector<Reach> groupedReach_;
    bool groupsKnown_ = false;
    // The path queue: the updates run since the crowd was made, the last of them that may have made
    // a request or left one unfinished, whether an agent of this step seeks a path, whether the
    // next update is to count as such, and the handles of requests left behind.
    static constexpr std::int64_t kQueueSettles = 4;
    std::int64_t updates_ = 0;
    std::int64_t lastSeeking_ = -kQueueSettles;
    bool seeking_ = false;
    bool seekNext_ = false;
    bool offMesh_ = false; // an agent crossed an off-mesh link, which the update animates
    std::vector<dtPathQueueRef> leftBehind_;
    std::int64_t idleUpdates_ = 0;
    bool grouped_ = false; // this step's groups are found
    int held_ = 0;
    unsigned verifyTurn_ = 0;
};

} // namespace backends
