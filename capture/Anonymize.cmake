# SHA-256 and HMAC-SHA256 (report/Sha256.cpp): the checksums of a support
# bundle, and the keyed substitutes of an anonymized capture
# (capture/Anonymize.cpp), for the recording library, keldru-capture,
# keldru-report and the tests. Position independent: the recording library
# is a shared one. Defined before the report and the capture, in every
# tree (the fuzz tree builds keldru-report too).
add_library(keldru_sha256 STATIC ${PROJECT_SOURCE_DIR}/report/Sha256.cpp)
target_include_directories(keldru_sha256 INTERFACE ${PROJECT_SOURCE_DIR}/report)
set_target_properties(keldru_sha256 PROPERTIES POSITION_INDEPENDENT_CODE ON)
keldru_warnings(keldru_sha256)

add_library(keldru_anonymize STATIC ${PROJECT_SOURCE_DIR}/capture/Anonymize.cpp)
target_include_directories(keldru_anonymize INTERFACE ${PROJECT_SOURCE_DIR}/capture)
target_link_libraries(keldru_anonymize PUBLIC keldru_sha256 keldru_mpi)
set_target_properties(keldru_anonymize PROPERTIES POSITION_INDEPENDENT_CODE ON)
keldru_warnings(keldru_anonymize)
