# The route points, rule checks and the bus's own controls and lamps.
target_sources(routeline_game PRIVATE
  driving/Bus_Controls.cpp
  driving/CheckPoint.cpp
  driving/Collision_Handler.cpp
  driving/DrivingLine.cpp
  driving/DropPoint.cpp
  driving/Droping_Script.cpp
  driving/FinishPoint.cpp
  driving/FreeDriveStart.cpp
  driving/Lights_Handler.cpp
  driving/PickPoint.cpp
  driving/RoadSign.cpp
  driving/RouteClasses.cpp
  driving/RuleVerdicts.cpp
  driving/SignMessage.cpp
  driving/Sitting_Script.cpp
  driving/SpeedChecker.cpp
  driving/StopChecker.cpp
  driving/StopProcedures.cpp
  driving/TrafficSignal.cpp
  driving/engineon.cpp
)
