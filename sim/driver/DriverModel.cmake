# The adapter driver's control device (DriverModel.h): decoding of the
# driver's records in both layouts, its refusals and the copies, with what
# answers the requests given to it. The simulator, the fuzz targets' driver
# and the library's unit tests answer through it; it needs the driver's
# interface alone, so every tree builds it, the fuzz tree too.
add_library(qevsim_driver_model STATIC
    ${CMAKE_CURRENT_LIST_DIR}/DriverModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UserMemory.cpp)
target_include_directories(qevsim_driver_model PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qevsim_driver_model PUBLIC keldru_driver_interface keldru_mpi)
set_target_properties(qevsim_driver_model PROPERTIES POSITION_INDEPENDENT_CODE ON)
keldru_warnings(qevsim_driver_model)
