# Compile options every target of ours gets through rendo_target_options().
add_library(rendo_options INTERFACE)
target_compile_options(rendo_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports -Wrestrict inside libstdc++'s string code at -O2 (a known
  # false positive of that release).
  target_compile_options(rendo_options INTERFACE -Wno-restrict)
endif()
if(RENDO_WARNINGS_AS_ERRORS)
  target_compile_options(rendo_options INTERFACE -Werror)
endif()
if(RENDO_SANITIZE)
  # The tests' own code gets the address checks only: the undefined-behaviour
  # checks double the time to compile the test macros and would watch code
  # that is not the product's. A target says it holds test code with the
  # property RENDO_TEST_CODE.
  target_compile_options(rendo_options INTERFACE
    $<IF:$<BOOL:$<TARGET_PROPERTY:RENDO_TEST_CODE>>,-fsanitize=address,-fsanitize=address$<COMMA>undefined>
    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(rendo_options INTERFACE -fsanitize=address,undefined)
endif()
if(RENDO_FUZZ)
  # Coverage for libFuzzer in everything the fuzz targets link.
  target_compile_options(rendo_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# A static library of the core, one per source folder, sources picked up by glob
# so that a new file needs no edit here.
function(rendo_core_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # The windows beside a core folder are a library of their own.
  list(FILTER sources EXCLUDE REGEX "${CMAKE_CURRENT_SOURCE_DIR}/gui/")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC rendo_options)
endfunction()

# A window library: Qt Widgets with moc, beside the core it drives, never in
# it. Sources picked up by glob like the core's.
function(rendo_gui_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC rendo_options Qt6::Widgets)
endfunction()
