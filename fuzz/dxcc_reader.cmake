trafi_add_fuzzer(fuzz_dxcc_reader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dxcc_reader.cpp LIBS trafi_dxcc)
