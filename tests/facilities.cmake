# facilities tests
routeline_test(facilities_test
  SOURCES facilities/WidgetsTest.cpp facilities/PointerTest.cpp facilities/AudioTest.cpp
          facilities/SynthTest.cpp facilities/AudioMixerTest.cpp facilities/AnimationTest.cpp facilities/ApplicationTest.cpp
          facilities/ResourcesTest.cpp facilities/InputTest.cpp facilities/EngineClassesTest.cpp facilities/LayoutTest.cpp
  LIBS routeline_engine
  LABELS facilities)
