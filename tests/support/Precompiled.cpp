// The source the test framework's precompiled header is made with (tests/CMakeLists.txt).
