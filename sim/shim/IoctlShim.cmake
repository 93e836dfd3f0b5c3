# The one interposer of ioctl (IoctlShim.h), through which the simulated
# controller's preload library, the fuzz targets' driver and the library's
# unit tests stand in for the adapter driver. In a directory of its own, so
# that its users see no other header of the simulator; it needs nothing but
# the C library, so every tree builds it, the fuzz tree too.
add_library(qevsim_ioctl_shim STATIC ${CMAKE_CURRENT_LIST_DIR}/IoctlShim.cpp)
target_include_directories(qevsim_ioctl_shim PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qevsim_ioctl_shim PUBLIC ${CMAKE_DL_LIBS})
set_target_properties(qevsim_ioctl_shim PROPERTIES POSITION_INDEPENDENT_CODE ON)
keldru_warnings(qevsim_ioctl_shim)
