# The command line: the game's flags apply to every subcommand that runs the game, wherever they stand,
# or are refused where they have no use; an empty value is refused.
set(CLI_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/cli/first_scene.scn)
foreach(where before after)
  if(where STREQUAL "before")
    set(args --remote-config /nonexistent/remote.json sim ${CLI_SCRIPT})
  else()
    set(args sim ${CLI_SCRIPT} --remote-config /nonexistent/remote.json)
  endif()
  add_test(NAME cli_sim_takes_remote_config_${where}
           COMMAND sh -c "out=$(\"$0\" \"$@\" --content \"${PROJECT_SOURCE_DIR}/content\"); code=$?; printf '%s\\n' \"$out\"; test $code -eq 0 && printf '%s\\n' \"$out\" | grep -q 'Remote configuration from \"/nonexistent/remote.json\" could not be fetched' && ! printf '%s\\n' \"$out\" | grep -q 'Remote data loaded'"
                   $<TARGET_FILE:routeline> ${args})
endforeach()
add_test(NAME cli_empty_data_dir_is_refused
         COMMAND sh -c "\"$0\" sim \"$1\" --data-dir ''; test $? -eq 2 && \"$0\" --data-dir '' check-content; test $? -eq 2"
                 $<TARGET_FILE:routeline> ${CLI_SCRIPT})
add_test(NAME cli_check_content_refuses_flags_it_has_no_use_for
         COMMAND sh -c "\"$0\" check-content --data-dir /tmp; a=$?; \"$0\" check-content --seed 3; b=$?; \"$0\" check-content --remote-config http://127.0.0.1:18400/; c=$?; test $a -eq 2 && test $b -eq 2 && test $c -eq 2"
                 $<TARGET_FILE:routeline>)
# check-content checks the remote configuration it is given, naming the file.
add_test(NAME cli_check_content_checks_the_remote_config_named
         COMMAND sh -c "d=$(mktemp -d) && printf '{\"Ads_Handler_V_28\": {\"monetization\": {}}}' > \"$d/rc.json\" && out=$(\"$0\" check-content \"$1\" --remote-config \"$d/rc.json\"); code=$?; rm -rf \"$d\"; printf '%s\\n' \"$out\"; test $code -eq 1 && printf '%s\\n' \"$out\" | grep -q 'rc.json: Ads_Handler_V_28 is a JSON object where a text is expected'"
                 $<TARGET_FILE:routeline> ${PROJECT_SOURCE_DIR}/content)
set_tests_properties(cli_sim_takes_remote_config_before cli_sim_takes_remote_config_after cli_empty_data_dir_is_refused
                     cli_check_content_refuses_flags_it_has_no_use_for cli_check_content_checks_the_remote_config_named
                     PROPERTIES LABELS app)
