# Runs the build's key step alone, as the configure step runs it:
#   cmake -DKANAFIX_TRUSTED_KEYS=... [-DKANAFIX_RELEASE=ON] [-DKANAFIX_REQUIRE_SIGNED_HOST=ON]
#         -DSAMPLE_KEY=... -DOUTPUT=.../trusted_key_list.inc -P trusted_key_list.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/TrustedKeys.cmake)
kanafix_trusted_key_list("${OUTPUT}" "${SAMPLE_KEY}")
