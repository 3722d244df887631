# The game: one shared library, libquillbrook, made of the engine (every backend, whole) and the
# game's own code (app/, shell/, common/, rooms/<room>/, christmas/<room>/). The host program loads
# it and calls its native start-up entry, as the Android host does with its native library.
file(GLOB_RECURSE QB_GAME_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/app/*.cpp ${PROJECT_SOURCE_DIR}/shell/*.cpp ${PROJECT_SOURCE_DIR}/common/*.cpp
     ${PROJECT_SOURCE_DIR}/rooms/*.cpp ${PROJECT_SOURCE_DIR}/christmas/*.cpp)
set(QB_GAME_SKIP_SOURCES "" CACHE STRING "Game source file names to leave out")
foreach(skip ${QB_GAME_SKIP_SOURCES})
  list(FILTER QB_GAME_SOURCES EXCLUDE REGEX "/${skip}$")
endforeach()
if(QB_GAME_SOURCES)
  add_library(quillbrook_game SHARED ${QB_GAME_SOURCES})
  set_target_properties(quillbrook_game PROPERTIES OUTPUT_NAME quillbrook)
  # The engine goes in whole and privately: whoever links the game gets the engine from it, once,
  # so its singletons (the director, the caches) exist exactly once in the process.
  target_include_directories(quillbrook_game PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/engine/include
                             ${PROJECT_SOURCE_DIR}/engine/src/backends)
  target_link_libraries(quillbrook_game PRIVATE -Wl,--whole-archive qb_sdl qb_gl qb_core -Wl,--no-whole-archive)
  if(TARGET qb_jni)
    target_link_libraries(quillbrook_game PRIVATE qb_jni)
  endif()
  qb_target_warnings(quillbrook_game)
endif()
