# The list of trusted public keys compiled into the programs, made from the
# PEM files KANAFIX_TRUSTED_KEYS names:
#   kanafix_trusted_key_list(<output> <the sample's public key>)
# writes the C++ include src/manifest/trusted_keys.cpp reads.
#
# Each file must hold exactly one P-256 public key and nothing private: a
# file with any private key in it is refused (its bytes would otherwise end
# up in the programs), and so is a key of another type or curve (it could
# never verify a manifest). What is compiled in is the key as openssl writes
# it again, never the file's own text. Each key's id (the SHA-256 of its DER
# SubjectPublicKeyInfo, as manifests name their key) is printed, and a key
# with the sample's id is marked as the public test key.
#
# KANAFIX_RELEASE (a vendor's release build) requires
# KANAFIX_REQUIRE_SIGNED_HOST and at least one key that is not the sample's,
# and refuses the sample's key altogether.

# The P-256 SubjectPublicKeyInfo in DER up to its 64 bytes of point: the
# algorithm (id-ecPublicKey), the curve (prime256v1), and an uncompressed
# point.
set(KANAFIX_P256_SPKI_PREFIX "3059301306072a8648ce3d020106082a8648ce3d03010703420004")

# Reads the public key of `key_file` into `<prefix>_pem` (its text as openssl
# writes it) and `<prefix>_id` (its key id), or stops the configure step.
function(kanafix_read_public_key key_file work_dir prefix)
  if(NOT EXISTS "${key_file}" OR IS_DIRECTORY "${key_file}")
    message(FATAL_ERROR "KANAFIX_TRUSTED_KEYS: no such file: ${key_file}")
  endif()
  file(READ "${key_file}" text)
  if(text MATCHES "PRIVATE KEY")
    message(FATAL_ERROR "KANAFIX_TRUSTED_KEYS: ${key_file} holds a private key. Give the build only "
                        "the public half (openssl pkey -in private.pem -pubout -out public.pem) and keep "
                        "the private key off the build machine.")
  endif()
  string(REGEX MATCHALL "-----BEGIN [^-]*-----" blocks "${text}")
  list(LENGTH blocks block_count)
  if(NOT block_count EQUAL 1 OR NOT blocks STREQUAL "-----BEGIN PUBLIC KEY-----")
    message(FATAL_ERROR "KANAFIX_TRUSTED_KEYS: ${key_file} must hold exactly one PEM public key "
                        "(-----BEGIN PUBLIC KEY-----) and nothing else; it holds ${block_count} PEM block(s)")
  endif()
  if(NOT KANAFIX_OPENSSL)
    find_program(KANAFIX_OPENSSL openssl)
    if(NOT KANAFIX_OPENSSL)
      message(FATAL_ERROR "KANAFIX_TRUSTED_KEYS: the openssl command is needed to read the trusted keys")
    endif()
  endif()
  file(MAKE_DIRECTORY "${work_dir}")
  get_filename_component(key_name "${key_file}" NAME)
  set(der "${work_dir}/${key_name}.der")
  execute_process(COMMAND "${KANAFIX_OPENSSL}" pkey -pubin -in "${key_file}" -outform DER -out "${der}"
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "KANAFIX_TRUSTED_KEYS: ${key_file} is not a readable PEM public key")
  endif()
  file(READ "${der}" der_hex HEX)
  string(LENGTH "${der_hex}" der_length)
  string(FIND "${der_hex}" "${KANAFIX_P256_SPKI_PREFIX}" prefix_at)
  if(NOT der_length EQUAL 182 OR NOT prefix_at EQUAL 0)
    message(FATAL_ERROR "KANAFIX_TRUSTED_KEYS: ${key_file} is not a P-256 (prime256v1) public key; "
                        "manifests are signed with ECDSA P-256 only")
  endif()
  file(SHA256 "${der}" id)
  execute_process(COMMAND "${KANAFIX_OPENSSL}" pkey -pubin -inform DER -in "${der}" -pubout
                  RESULT_VARIABLE status OUTPUT_VARIABLE pem ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "KANAFIX_TRUSTED_KEYS: ${key_file} could not be written as PEM again")
  endif()
  set(${prefix}_pem "${pem}" PARENT_SCOPE)
  set(${prefix}_id "${id}" PARENT_SCOPE)
endfunction()

function(kanafix_trusted_key_list output sample_key)
  get_filename_component(work_dir "${output}" DIRECTORY)
  set(work_dir "${work_dir}/trusted-keys")
  kanafix_read_public_key("${sample_key}" "${work_dir}/sample" sample)
  set(entries "")
  set(names "")
  set(own_keys 0)
  foreach(key_file IN LISTS KANAFIX_TRUSTED_KEYS)
    get_filename_component(key_name "${key_file}" NAME)
    if(key_name IN_LIST names)
      message(FATAL_ERROR "KANAFIX_TRUSTED_KEYS: two key files are named ${key_name}")
    endif()
    list(APPEND names "${key_name}")
    kanafix_read_public_key("${key_file}" "${work_dir}" key)
    if(key_id STREQUAL sample_id)
      set(is_sample true)
      message(STATUS "Trusted key ${key_name}: ${key_id} (the public test key)")
    else()
      set(is_sample false)
      math(EXPR own_keys "${own_keys} + 1")
      message(STATUS "Trusted key ${key_name}: ${key_id}")
    endif()
    string(APPEND entries "    {\"${key_name}\", \"${key_id}\", R\"kfxpem(${key_pem})kfxpem\", ${is_sample}},\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${key_file}")
  endforeach()
  if(entries STREQUAL "")
    message(FATAL_ERROR "KANAFIX_TRUSTED_KEYS names no key")
  endif()
  if(KANAFIX_RELEASE)
    if(NOT KANAFIX_REQUIRE_SIGNED_HOST)
      message(FATAL_ERROR "KANAFIX_RELEASE: a release build needs -DKANAFIX_REQUIRE_SIGNED_HOST=ON")
    endif()
    list(LENGTH names key_count)
    if(NOT own_keys EQUAL key_count)
      message(FATAL_ERROR "KANAFIX_RELEASE: KANAFIX_TRUSTED_KEYS names the bundled sample's public test key "
                          "(${sample_id}), whose private half is public. A release build trusts only the "
                          "vendor's own keys: -DKANAFIX_TRUSTED_KEYS=/path/to/vendor-public.pem")
    endif()
  endif()
  if(KANAFIX_REQUIRE_SIGNED_HOST)
    set(require true)
  else()
    set(require false)
  endif()
  if(KANAFIX_RELEASE)
    set(release true)
  else()
    set(release false)
  endif()
  file(CONFIGURE OUTPUT "${output}" CONTENT
"// Made by CMake from KANAFIX_TRUSTED_KEYS, KANAFIX_REQUIRE_SIGNED_HOST and KANAFIX_RELEASE.
constexpr TrustedKey kTrustedKeys[] = {
@entries@};
constexpr bool kRequireSignedHost = @require@;
constexpr bool kReleaseBuild = @release@;
constexpr std::string_view kTestKeyId = \"@sample_id@\";
" @ONLY)
endfunction()
