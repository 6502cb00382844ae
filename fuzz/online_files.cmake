# Cluster.dta and Relais.dta on arbitrary bytes.
if(TARGET trafi_online)
  trafi_add_fuzzer(fuzz_cluster_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/cluster_file.cpp LIBS trafi_online)
  trafi_add_fuzzer(fuzz_relais_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/relais_file.cpp LIBS trafi_online)
endif()
