trafi_add_fuzzer(fuzz_geo_inputs SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/geo_inputs.cpp LIBS trafi_propag trafi_geo)
