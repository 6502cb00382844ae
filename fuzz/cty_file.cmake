trafi_add_fuzzer(fuzz_cty_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cty_file.cpp LIBS trafi_dxcc)
