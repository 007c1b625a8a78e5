# The temporary directory of a test or a benchmark, a library of its own: the behaviour tests,
# the end-to-end harness and the benchmarks all use it, and the benchmarks need nothing else of
# the tests' support. Whichever comes first defines it.
include_guard(GLOBAL)
add_library(vld_temp_dir STATIC ${CMAKE_CURRENT_LIST_DIR}/temp_dir.cpp)
target_include_directories(vld_temp_dir PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vld_temp_dir PRIVATE vld_warnings)
