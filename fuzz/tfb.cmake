# The logbook file reader on arbitrary bytes.
trafi_add_fuzzer(fuzz_tfb SOURCES ${CMAKE_CURRENT_LIST_DIR}/tfb_fuzz.cpp LIBS trafi_logbook)
