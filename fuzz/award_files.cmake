# Award reference files (Iota.dta, Was.dta, Ddfm.dta, Difm.dta) on arbitrary bytes.
if(TARGET trafi_awards)
  trafi_add_fuzzer(fuzz_award_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/award_files.cpp LIBS trafi_awards)
endif()
