#pragma once

namespace rl {

class Collider;
class GameObject;
struct Collision;

enum class TriggerPhase { Enter, Stay, Exit };

// How a physics backend hands a contact to the game: every awoken component of the receiving object
// gets the call while the object is active, each call guarded like any other component call. A backend
// calls these for a collider's own object and, when different, for the object of its body.
void deliverTrigger(TriggerPhase phase, GameObject& receiver, Collider& other);
void deliverCollisionEnter(GameObject& receiver, const Collision& collision);

} // namespace rl
