#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

// How the device reaches the internet, as the system reports it. Headless nothing is reached over the
// wire; runs set what the game should see (scenarios switch it off to test the no-network paths).
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// The application as the game sees it: its identifier, its frame-rate wish, a request to quit, and
// web addresses opened outside the game. (Running in the background is World::runInBackground.)
class Application {
public:
    std::string identifier;   // e.g. "com.routeline.bus"; the store's details page names it
    int targetFrameRate = -1; // -1: the platform's default
    NetworkReachability internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    // Reachable by either means.
    bool internetReachable() const { return internetReachability != NetworkReachability::NotReachable; }

    // The game asks to end; the front end ends the run after the frame.
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Opens a web page outside the game. Only absolute http and https addresses are passed on; anything
    // else (file:, javascript:, an empty or relative address, control characters, spaces) is refused
    // with one logged line. True if the address was passed on.
    bool OpenURL(std::string_view url);
    // Who opens accepted addresses: the desktop passes them to the system browser; headless there is
    // no opener and they are only recorded.
    void setURLOpener(std::function<void(const std::string&)> opener) { opener_ = std::move(opener); }
    // Every accepted address, oldest first.
    const std::vector<std::string>& openedURLs() const { return opened_; }

    // Why an address would be refused, or nullopt when it would be opened.
    static std::optional<std::string> refusalReason(std::string_view url);

private:
    bool quitRequested_ = false;
    std::function<void(const std::string&)> opener_;
    std::vector<std::string> opened_;
};

} // namespace rl
