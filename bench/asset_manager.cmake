# The asset manager: 500 small assets from 50 bundles through LoadAsset, cold
# and from cached requests, beside the same reads straight from the bundle files.
zu_add_bench(asset_manager_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/asset_manager_bench.cpp
  LIBS zu_launch zu_content zu_launch_fixture)
