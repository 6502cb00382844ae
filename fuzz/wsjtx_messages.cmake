# WSJT-X / JTDX datagrams on arbitrary bytes.
if(TARGET trafi_wsjtx)
  trafi_add_fuzzer(fuzz_wsjtx_messages SOURCES ${CMAKE_CURRENT_LIST_DIR}/wsjtx_messages.cpp LIBS trafi_wsjtx)
endif()
