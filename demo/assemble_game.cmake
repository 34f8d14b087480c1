# Assembles the demo game folder from its sources, as a game maker's folder would hold it:
#   cmake -DSOURCE=demo -DGAME=folder -DDEMOART=tool -DSTARFALL=Starfall.exe
#         [-DREGISTER=register.exe] [-DCONTEST=contest.url] -P assemble_game.cmake
# GAME gets strings.txt, uninst_e.txt, harbor.bmp and register.bmp (drawn by demoart), data/
# (the game, its help, its picture, and the tune and maps demoart makes), and register.exe
# and contest.url when given.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}")
  endif()
endfunction()

file(REMOVE_RECURSE ${GAME})
file(MAKE_DIRECTORY ${GAME}/data/pictures)
file(COPY ${SOURCE}/strings.txt ${SOURCE}/uninst_e.txt DESTINATION ${GAME})
run(${DEMOART} pictures ${GAME})
run(${DEMOART} data ${GAME}/data)
run(${CMAKE_COMMAND} -E copy ${STARFALL} ${GAME}/data/Starfall.exe)
run(${CMAKE_COMMAND} -E copy ${SOURCE}/game/Starfall.txt ${GAME}/data/Starfall.txt)
run(${CMAKE_COMMAND} -E copy ${GAME}/harbor.bmp ${GAME}/data/pictures/harbor.bmp)
if(REGISTER AND EXISTS ${REGISTER})
  run(${CMAKE_COMMAND} -E copy ${REGISTER} ${GAME}/register.exe)
endif()
if(CONTEST AND EXISTS ${CONTEST})
  run(${CMAKE_COMMAND} -E copy ${CONTEST} ${GAME}/contest.url)
endif()
