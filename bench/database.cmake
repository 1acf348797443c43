# The scripts' databases: 10,000 inserts as one batch and as single commands
# through ZuDatabaseConnection, beside the same statements through the
# SQLCipher C API on one thread.
zu_add_bench(database_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/database_bench.cpp LIBS zu_core_db zu_engine)
