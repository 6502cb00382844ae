# The ADIF reader on arbitrary bytes.
trafi_add_fuzzer(fuzz_adif_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/adif_reader.cpp LIBS trafi_adif trafi_dxcc trafi_logbook)
