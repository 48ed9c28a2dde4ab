# pellimore_add_program(<target> [HELPER])
# A program that is installed: the application in bin, or, as HELPER, a program the application
# runs, in the helpers' folder (libexec/pellimore). The build folder holds it in the same place,
# and the `programs` target builds it.
function(pellimore_add_program target)
    cmake_parse_arguments(ARG "HELPER" "" "" ${ARGN})
    if(ARG_HELPER)
        set(folder ${PELLIMORE_HELPERS_DIR})
    else()
        set(folder ${PELLIMORE_BIN_DIR})
    endif()
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${folder})
    install(TARGETS ${target} RUNTIME DESTINATION ${folder})
    add_dependencies(programs ${target})
endfunction()

# pellimore_add_tests(<name> [WIDGETS] SOURCES <files...> LIBS <targets...> [TESTDATA <dir>])
# One GoogleTest binary per module folder; fixtures are read from the folder passed as TESTDATA.
# WIDGETS starts the binary with a QApplication, for tests that build and show widgets.
function(pellimore_add_tests name)
    cmake_parse_arguments(ARG "WIDGETS" "TESTDATA" "SOURCES;LIBS" ${ARGN})
    if(PELLIMORE_FUZZ)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_WIDGETS)
        set(support PellimoreWidgetTestSupport)
    else()
        set(support PellimoreTestSupport)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${support} GTest::gmock)
    # Failures print texts, not bytes, in every test file.
    target_compile_options(${name} PRIVATE -include QtPrinters.h)
    if(ARG_TESTDATA)
        target_compile_definitions(${name} PRIVATE TESTDATA="${ARG_TESTDATA}")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;TZ=UTC" TIMEOUT 120)
endfunction()

# pellimore_add_fuzzer(<name> SOURCES <files...> LIBS <targets...> [CORPUS <dir>] [MAX_LEN <bytes>])
# MAX_LEN is the longest input the fuzzer makes (libFuzzer's own default is 4,096 bytes): a target
# whose input has a larger limit of its own is run up to that limit, from the start of the run
# (libFuzzer would otherwise grow its inputs too slowly to get near it in a run of a minute).
function(pellimore_add_fuzzer name)
    cmake_parse_arguments(ARG "" "CORPUS;MAX_LEN" "SOURCES;LIBS" ${ARGN})
    if(NOT PELLIMORE_FUZZ)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # The fuzz build compiles only what the fuzz targets need: `cmake --build . --target fuzzers`.
    if(NOT TARGET fuzzers)
        add_custom_target(fuzzers)
    endif()
    add_dependencies(fuzzers ${name})
    # Each run starts from the checked-in seeds and writes what it finds into the build folder,
    # never into the sources; a crash fails the test.
    set(found "${CMAKE_BINARY_DIR}/fuzz-corpus/${name}")
    file(MAKE_DIRECTORY "${found}")
    if(NOT DEFINED ENV{PELLIMORE_FUZZ_SECONDS})
        set(seconds 60)
    else()
        set(seconds $ENV{PELLIMORE_FUZZ_SECONDS})
    endif()
    set(options -max_total_time=${seconds} -timeout=10 -rss_limit_mb=2048)
    if(ARG_MAX_LEN)
        list(APPEND options -max_len=${ARG_MAX_LEN} -len_control=0)
    endif()
    add_test(NAME ${name}
        COMMAND ${name} ${options} "${found}" ${ARG_CORPUS})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 ENVIRONMENT "LANG=C.UTF-8;TZ=UTC")
endfunction()
