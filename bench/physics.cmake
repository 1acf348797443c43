# Physics: 500 steps of a floor and two thrown dice through the engine's
# stand-in beside the same world built and stepped with Bullet directly.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZU_BENCH_BULLET REQUIRED IMPORTED_TARGET bullet)
zu_add_bench(physics_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/physics_bench.cpp LIBS zu_engine PkgConfig::ZU_BENCH_BULLET)
