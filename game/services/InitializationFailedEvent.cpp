/*
 * Hands a start-up error first to the scene-bound calls, then to the listeners added in code.
 */
#include "services/InitializationFailedEvent.h"

#include "rl/Component.h"
#include "rl/GameObject.h"

namespace game {

void InitializationFailedEvent::invoke(const std::string& error) const {
    const rl::OpArg errorArg = error;
    for (const rl::PersistentCall& call : calls) {
        // The stored argument's type decides: a string is replaced by the error, while an int,
        // say, is passed on unchanged.
        const bool takesText = std::holds_alternative<std::string>(call.argument);
        rl::runPersistentCall(call, takesText ? &errorArg : nullptr);
    }
    // A copy: a listener may add or remove listeners.
    const auto listeners = listeners_;
    for (const auto& listener : listeners) {
        listener(error);
    }
}

} // namespace game
