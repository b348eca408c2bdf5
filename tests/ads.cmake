# ads tests: the remote ad configuration, its service against a local HTTP server, and its records.
routeline_test(ads_test
  SOURCES ads/AdConfigReaderTest.cpp ads/RemoteConfigClientTest.cpp ads/RemoteConfigTest.cpp
  LIBS routeline_game routeline_net nlohmann_json::nlohmann_json
  LABELS ads)
target_compile_definitions(ads_test PRIVATE ROUTELINE_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")

# The ads manager on the sandbox network: consent, banners, interstitials, rewarded ads, the countdown.
routeline_test(adsmanager_test
  SOURCES ads/AdsStartupTest.cpp ads/AdsInterstitialTest.cpp ads/AdsRewardedTest.cpp ads/ReachabilityTest.cpp
          ads/PriorityLoadersTest.cpp ads/WelcomeBackTest.cpp
  LIBS routeline_game routeline_ads
  LABELS ads)

# The ads scenarios, played by the real executable against the game's own content. Files a script
# names are found next to it (files.scn reads a settings file without a word of error); a settings
# file that is not there, named by the script or by --ads-sandbox, is one error line and the run goes
# on; a failed ads expectation exits 1 with what it expected and what it found.
set(ADS_SCENARIOS ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/ads)
add_test(NAME scenario_ads_first_scene
         COMMAND routeline sim ${ADS_SCENARIOS}/first_scene.scn --content ${PROJECT_SOURCE_DIR}/content)
add_test(NAME scenario_ads_files_next_to_the_script
         COMMAND sh -c "out=$(\"$0\" sim \"$1\" --content \"$2\"); code=$?; printf '%s\\n' \"$out\"; test $code -eq 0 && ! printf '%s\\n' \"$out\" | grep -q 'error:'"
                 $<TARGET_FILE:routeline> ${ADS_SCENARIOS}/files.scn ${PROJECT_SOURCE_DIR}/content)
add_test(NAME scenario_ads_missing_settings_file
         COMMAND sh -c "out=$(\"$0\" sim \"$1\" --content \"$2\"); code=$?; printf '%s\\n' \"$out\"; test $code -eq 0 && printf '%s\\n' \"$out\" | grep -q 'no_such_sandbox.json\": there is no such file; the sandbox keeps its defaults'"
                 $<TARGET_FILE:routeline> ${ADS_SCENARIOS}/missing_file.scn ${PROJECT_SOURCE_DIR}/content)
add_test(NAME scenario_ads_sandbox_flag
         COMMAND sh -c "out=$(\"$0\" sim \"$1\" --content \"$2\" --ads-sandbox /nonexistent/sandbox.json); code=$?; printf '%s\\n' \"$out\"; test $code -eq 0 && printf '%s\\n' \"$out\" | grep -q 'ads sandbox settings \"/nonexistent/sandbox.json\": there is no such file'"
                 $<TARGET_FILE:routeline> ${ADS_SCENARIOS}/first_scene.scn ${PROJECT_SOURCE_DIR}/content)
add_test(NAME autoplay_ads_sandbox_flag
         COMMAND sh -c "out=$(\"$0\" autoplay --track career --level 1 --content \"$1\" --ads-sandbox /nonexistent/sandbox.json); printf '%s\\n' \"$out\"; printf '%s\\n' \"$out\" | grep -q 'ads sandbox settings \"/nonexistent/sandbox.json\": there is no such file'"
                 $<TARGET_FILE:routeline> ${PROJECT_SOURCE_DIR}/content)
add_test(NAME scenario_ads_failed_expectation
         COMMAND sh -c "out=$(\"$0\" sim \"$1\" --content \"$2\"); code=$?; printf '%s\\n' \"$out\"; test $code -eq 1 && printf '%s\\n' \"$out\" | grep -q 'expected: 1 interstitial ad(s) shown' && printf '%s\\n' \"$out\" | grep -q 'found:    0'"
                 $<TARGET_FILE:routeline> ${ADS_SCENARIOS}/shown_fails.scn ${PROJECT_SOURCE_DIR}/content)
set_tests_properties(scenario_ads_first_scene scenario_ads_files_next_to_the_script scenario_ads_missing_settings_file
                     scenario_ads_sandbox_flag autoplay_ads_sandbox_flag scenario_ads_failed_expectation
                     PROPERTIES LABELS "scenario;ads")

# The whole start and the ads of the game, played by the real executable on the game's own content
# with the sandbox's fill, latency, failures and consent set by each script.
foreach(scn startup_not_required startup_consent_required startup_form_error config_after_consent
            interstitial_placements interstitials_without_fill interstitial_after_return
            interstitial_show_failure rewarded_coins rewarded_retry_and_cancel rewarded_level_unlock
            network_lost_in_a_level probe_server app_open_and_welcome_back priority_loaders
            watchdog_stall watchdog_short_stall services_restart all_disabled)
  add_test(NAME scenario_ads_${scn}
           COMMAND routeline sim ${ADS_SCENARIOS}/${scn}.scn --content ${PROJECT_SOURCE_DIR}/content)
  set_tests_properties(scenario_ads_${scn} PROPERTIES LABELS "scenario;ads")
endforeach()

# The whole start with its threads (configuration fetch, ad answers, consent) gives the same
# timeline every run, byte for byte.
add_test(NAME scenario_ads_repeat_byte_for_byte
         COMMAND sh -c "a=$(\"$0\" sim \"$1\" --content \"$2\") && b=$(\"$0\" sim \"$1\" --content \"$2\") && test \"$a\" = \"$b\""
                 $<TARGET_FILE:routeline> ${ADS_SCENARIOS}/rewarded_coins.scn ${PROJECT_SOURCE_DIR}/content)
set_tests_properties(scenario_ads_repeat_byte_for_byte PROPERTIES LABELS "scenario;ads")

# Real probes against a server on 127.0.0.1, whatever each took, give the same timeline every run.
add_test(NAME scenario_ads_probes_repeat_byte_for_byte
         COMMAND sh -c "a=$(\"$0\" sim \"$1\" --content \"$2\") && b=$(\"$0\" sim \"$1\" --content \"$2\") && test \"$a\" = \"$b\""
                 $<TARGET_FILE:routeline> ${ADS_SCENARIOS}/probe_server.scn ${PROJECT_SOURCE_DIR}/content)
set_tests_properties(scenario_ads_probes_repeat_byte_for_byte PROPERTIES LABELS "scenario;ads")
