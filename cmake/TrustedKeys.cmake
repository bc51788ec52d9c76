# The list of trusted public keys compiled into the programs, made from the
# PEM files KANAFIX_TRUSTED_KEYS names:
#   kanafix_trusted_key_list(<output> <the sample's public key>)
# writes the C++ include src/manifest/trusted_keys.cpp reads; a key with the
# sample key's text is marked as the sample's.
function(kanafix_trusted_key_list output sample_key)
  file(READ "${sample_key}" sample_pem)
  set(entries "")
  foreach(key_file IN LISTS KANAFIX_TRUSTED_KEYS)
    if(NOT EXISTS "${key_file}")
      message(FATAL_ERROR "KANAFIX_TRUSTED_KEYS: no such file: ${key_file}")
    endif()
    file(READ "${key_file}" pem)
    if(NOT pem MATCHES "-----BEGIN PUBLIC KEY-----")
      message(FATAL_ERROR "KANAFIX_TRUSTED_KEYS: not a PEM public key: ${key_file}")
    endif()
    if(pem MATCHES "\\)kfxpem\"")
      message(FATAL_ERROR "KANAFIX_TRUSTED_KEYS: unusable text in ${key_file}")
    endif()
    get_filename_component(key_name "${key_file}" NAME)
    if(pem STREQUAL sample_pem)
      set(is_sample true)
    else()
      set(is_sample false)
    endif()
    string(APPEND entries "    {\"${key_name}\", R\"kfxpem(${pem})kfxpem\", ${is_sample}},\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${key_file}")
  endforeach()
  if(entries STREQUAL "")
    message(FATAL_ERROR "KANAFIX_TRUSTED_KEYS names no key")
  endif()
  if(KANAFIX_REQUIRE_SIGNED_HOST)
    set(require true)
  else()
    set(require false)
  endif()
  file(CONFIGURE OUTPUT "${output}" CONTENT
"// Made by CMake from KANAFIX_TRUSTED_KEYS and KANAFIX_REQUIRE_SIGNED_HOST.
constexpr TrustedKey kTrustedKeys[] = {
@entries@};
constexpr bool kRequireSignedHost = @require@;
" @ONLY)
endfunction()
