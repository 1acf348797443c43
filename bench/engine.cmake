# Engine core: one frame with the launch's 23 idle components, and posting and
# draining main-thread actions.
zu_add_bench(engine_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_bench.cpp LIBS zu_engine)
# World poses and templates, each beside a plain reference.
zu_add_bench(engine_pose_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_pose_bench.cpp LIBS zu_engine)
