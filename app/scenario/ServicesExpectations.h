#pragma once

#include "scenario/ScenarioScript.h"

#include <string>
#include <string_view>

namespace app {

class GameHost;

// Scenario expectations on what the review flow and the share dialog showed, kept apart from the
// runner's own:
//   expect review-cards N            the store's rating card was put up N times
//   expect share-dialog "TEXT"       the last share dialog shared that text (`none`: none was shown)
//   expect clipboard "TEXT"          the clipboard holds that text
//   expect host-calls N              the host bridge took N object calls (the send intent's)

bool isServicesExpectation(std::string_view what);
// What is wrong with such a step's words; empty when fine.
std::string checkServicesExpectation(const ScenarioStep& step);
// Whether it holds, with what was expected and found.
bool expectServices(const ScenarioStep& step, GameHost& host, std::string& expected, std::string& found);

} // namespace app
