find_package(GTest REQUIRED)

# tintwise_add_test(NAME SOURCES a.cpp ... [KIND unit|widgets|e2e] [LIBS ...])
#   unit:    pure code, no display
#   widgets: Qt's offscreen platform with the fake platform
#   e2e:     the real program or X11 on a private Xvfb (the test starts it itself)
function(tintwise_add_test name)
    cmake_parse_arguments(T "" "KIND" "SOURCES;LIBS" ${ARGN})
    if(NOT T_KIND)
        set(T_KIND unit)
    endif()
    add_executable(${name} ${T_SOURCES})
    # Pure code is tested without the widgets library, so a unit test cannot lean on a window by accident.
    if(T_KIND STREQUAL "unit")
        set(code tintwise_core)
    else()
        set(code tintwise_widgets Qt6::Test)
    endif()
    target_link_libraries(${name} PRIVATE ${code} tintwise_test_support GTest::gtest GTest::gmock ${T_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    if(T_KIND STREQUAL "widgets")
        target_link_libraries(${name} PRIVATE tintwise_qt_gtest_main)
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    # Pure code is held to no leaks at all; Qt's event and test machinery keeps a few small allocations
    # of its own to the end, so widget and end-to-end tests do not look for leaks.
    if(T_KIND STREQUAL "unit")
        set(leaks 1)
    else()
        set(leaks 0)
    endif()
    set_tests_properties(${name} PROPERTIES LABELS ${T_KIND} TIMEOUT 600
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_ENABLE_HIGHDPI_SCALING=0;TINTWISE_BINARY_DIR=${PROJECT_BINARY_DIR};ASAN_OPTIONS=detect_leaks=${leaks}")
    if(T_KIND STREQUAL "e2e")
        set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
endfunction()
