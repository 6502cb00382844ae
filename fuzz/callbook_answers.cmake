# Callbook answers (QRZ.com, HamQTH) and typed callsigns on arbitrary bytes.
if(TARGET trafi_services)
  trafi_add_fuzzer(fuzz_callbook_answers SOURCES ${CMAKE_CURRENT_LIST_DIR}/callbook_answers.cpp LIBS trafi_services)
endif()
