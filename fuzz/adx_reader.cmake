# The ADX (ADIF XML) reader on arbitrary bytes.
trafi_add_fuzzer(fuzz_adx_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/adx_reader.cpp LIBS trafi_adif trafi_dxcc trafi_logbook)
