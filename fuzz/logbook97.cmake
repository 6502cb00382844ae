# The 9.7 logbook reader and the lossless ADIF import and export on arbitrary bytes.
trafi_add_fuzzer(fuzz_logbook97 SOURCES ${CMAKE_CURRENT_LIST_DIR}/logbook97.cpp LIBS trafi_adif trafi_dxcc trafi_logbook)
